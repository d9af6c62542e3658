// The mount record exactly as the driver receives it, read back from a driver that keeps it.
#include "OnAMachineForTheEngine.h"
#include "PartitionedDisk.h"
#include "StandInDriverRecords.h"

#include <cstring>
#include <fstream>
#include <ctime>

namespace engine::testing {
namespace {

class MountRecord : public OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the program folder that place_driver copies
        // into.
        OnAMachineForTheEngine::SetUp();
        place_driver(STANDIN_IMAGE);
        ASSERT_TRUE(client.Open());
    }

    // The counts are running totals that reading does not reset, so a test with two unmounts has
    // to compare sums.
    StandInDismounts dismounts()
    {
        StandInDismounts counts{};
        HANDLE driver = CreateFileA(VOLDRV_USER_PATH, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD returned = 0;
        DeviceIoControl(driver, standin_dismounts, nullptr, 0, &counts, sizeof counts, &returned, nullptr);
        CloseHandle(driver);
        return counts;
    }

    // Gives false when the driver cannot be opened, when it holds no record, or when the reply is
    // not exactly one whole record. The size check also catches a layout that differs between the
    // two sides.
    bool last_mount(MountRequest &record)
    {
        HANDLE driver = CreateFileA(VOLDRV_USER_PATH, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (driver == INVALID_HANDLE_VALUE)
            return false;
        DWORD returned = 0;
        bool got = DeviceIoControl(driver, standin_last_mount, nullptr, 0, &record, sizeof record, &returned, nullptr);
        CloseHandle(driver);
        return got && returned == sizeof record;
    }

    static MountRequest expected_record(const std::u16string &path, const std::string &password, uint32_t drive)
    {
        MountRequest record;
        // The records are compared byte by byte, so the unused tails of the path and password
        // fields must be zero. The zeros also end both texts, which are copied without a
        // terminator.
        std::memset(&record, 0, sizeof record);
        std::memcpy(record.VolumePath, path.data(), path.size() * sizeof(char16_t));
        std::memcpy(record.Password, password.data(), password.size());
        record.PasswordLength = static_cast<uint32_t>(password.size());
        // Drives count from A: as 0, so F: is 5 and Z: is 25.
        record.DriveNumber = drive;
        record.Exclusive = 1;
        record.UseMountManager = 1;
        return record;
    }

    // Both records are taken by value, so their times can be blanked here without changing the
    // caller's copies.
    static void expect_same_record(MountRequest sent, MountRequest expected)
    {
        uint32_t now = static_cast<uint32_t>(std::time(nullptr));
        // The subtraction is unsigned: a time up to 5 seconds old passes, while one in the future
        // wraps to a huge number and fails.
        EXPECT_LE(now - sent.MountTime, 5u);
        sent.MountTime = expected.MountTime = 0;
        EXPECT_EQ(std::memcmp(&sent, &expected, sizeof sent), 0);
    }

    CDriverClient client;
};

TEST_F(MountRecord, AContainerGoesToTheDriverInThe621ByteRecord)
{
    // Mount reports failure although the record arrived, because the client looks for the letter
    // in the driver's list afterwards.
    EXPECT_FALSE(client.Mount("E:\\v.qvd", "F:", "secret"));
    MountRequest sent;
    ASSERT_TRUE(last_mount(sent));
    expect_same_record(sent, expected_record(u"E:\\v.qvd", "secret", 5));
    // The driver kept it but mounted nothing: the letter is not in its list.
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Failed to mount the volume."});
    EXPECT_EQ(OwnMountInProgress, 0);
}

TEST_F(MountRecord, TheRecordCarriesTheFirst64BytesOfALongerPassword)
{
    std::string password;
    // The 80 characters all differ, from '!' (33) to 'p' (112), so a cut at another place or a
    // shifted copy would show in the comparison.
    for (int i = 0; i < 80; i++)
        password += static_cast<char>('!' + i);
    EXPECT_FALSE(client.Mount("C:\\v.qvd", "Z:\\", password.c_str()));
    MountRequest sent;
    ASSERT_TRUE(last_mount(sent));
    // The length field must say 64 as well, not 80, since the expected record takes it from the
    // shortened password.
    expect_same_record(sent, expected_record(u"C:\\v.qvd", password.substr(0, 64), 25));
    EXPECT_EQ(sent.Password[64], '\0');
}

TEST_F(MountRecord, NonAsciiPathsAreConvertedToUtf16)
{
    // The path is given as UTF-8 bytes: C3 A4 becomes the single unit 00E4, and E2 82 AC becomes
    // 20AC.
    EXPECT_FALSE(client.Mount("C:\\\xC3\xA4rger\\\xE2\x82\xAC.qvd", "G:", "pw"));
    MountRequest sent;
    ASSERT_TRUE(last_mount(sent));
    expect_same_record(sent, expected_record(u"C:\\\u00E4rger\\\u20AC.qvd", "pw", 6));
}

TEST_F(MountRecord, AContainerOnARemovableDriveAsksForARemovableDevice)
{
    std::filesystem::path image_path = machine.layout().disks() / "stick.img";
    machine::testing::write_one_partition_disk(image_path, 4u << 20, 4096, machine::testing::fat16_partition_type);
    DWORD before = GetLogicalDrives();
    ASSERT_TRUE(kernel().attach_disk(image_path.string(), {.removable = true}).ok());
    // Bits set now but not before are the letters the new disk received, so the test does not
    // depend on which letter is free.
    DWORD added = GetLogicalDrives() & ~before;
    // Without a new bit the search loop below would have nothing to stop at.
    ASSERT_NE(added, 0u);
    char letter = 'A';
    while ((added & (1u << (letter - 'A'))) == 0)
        letter++;
    std::string path = std::string(1, letter) + ":\\dyndtc.qvd";
    EXPECT_FALSE(client.Mount(path.c_str(), "Y:\\", "pw"));
    MountRequest sent;
    ASSERT_TRUE(last_mount(sent));
    // Copying char by char into UTF-16 is enough here because the path is plain ASCII.
    MountRequest expected = expected_record(std::u16string(path.begin(), path.end()), "pw", 24);
    expected.Removable = 1;
    expect_same_record(sent, expected);
}

TEST_F(MountRecord, AChainTheProgramDoesNotMakeIsShownAsTwofish)
{
    ASSERT_TRUE(client.Mount("C:\\Data\\v.qvd", "G:\\", standin_password));
    EXPECT_EQ(client.GetDriveCipherName("G:\\"), CString("Two fish"));
    // Listed behind "\??\", found as the program names it, in any case.
    EXPECT_EQ(client.FindVolumeDrive("c:\\DATA\\v.QVD"), 6);
    EXPECT_EQ(client.GetMountedVolumeSize("G:"), standin_volume_size);
    // The two sizes have different sources: the mounted volume's comes from the driver's list,
    // while this one asks the machine for the drive.
    EXPECT_EQ(client.GetDriveSize("G:\\"), 0u) << "no drive G: on the machine";
    EXPECT_TRUE(client.Unmount("G:\\", 1));
}

TEST_F(MountRecord, ABusyDriveGetsFiveRequestsThenTheQuestionThenOneForcedRequest)
{
    ASSERT_TRUE(client.Mount("C:\\v.qvd", "G:\\", standin_password));
    // One scripted yes is enough: the five unforced requests are refused first, and the question
    // comes once after them.
    answer_with({IDYES});
    EXPECT_TRUE(client.Unmount("G:\\", 0));
    StandInDismounts counts = dismounts();
    EXPECT_EQ(counts.unforced, 5u);
    EXPECT_EQ(counts.forced, 1u);
    EXPECT_EQ(shown().size(), 1u);

    ASSERT_TRUE(client.Mount("C:\\v.qvd", "G:\\", standin_password));
    DriverQuietFlag = 1;
    EXPECT_FALSE(client.Unmount("G:\\", 0));
    counts = dismounts();
    // The totals go from 5 to 10 while the forced count and the messages stay at 1: a quiet
    // unmount still makes its five tries, but neither asks nor forces.
    EXPECT_EQ(counts.unforced, 10u);
    EXPECT_EQ(counts.forced, 1u);
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(MountRecord, ADriveRootWithoutADeviceSendsNothing)
{
    EXPECT_FALSE(client.Mount("Q:\\", "F:", "pw"));
    MountRequest sent;
    // The driver is fresh for this test and has kept no record, so the failed read proves that no
    // request was sent.
    EXPECT_FALSE(last_mount(sent));
    EXPECT_EQ(OwnMountInProgress, 0);
}

} // namespace
} // namespace engine::testing
