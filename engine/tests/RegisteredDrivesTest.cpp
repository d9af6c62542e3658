// The registered-drive list kept in QVreg.bin across restarts, and what becomes of a removable
// drive that shows up while only registered drives are permitted.
#include "VolumeImages.h"

#include "engine/RegisteredDrives.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace engine::testing {
namespace {

using machine::testing::write_fat_partition_image;
using machine::testing::write_file;

// The list is held in static members that outlive a single test, so each test has to load it again
// from its own machine.
class RegisteredDrives : public machine::testing::OnAPluggedVolume {
protected:
    void SetUp() override
    {
        // The machine must be up before the registry and the list file are used.
        OnAPluggedVolume::SetUp();
        HKEY key = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Clearing the flag makes Load read again, where a list already marked as loaded would be
        // kept from the test before.
        RegisteredDriveList::Loaded = FALSE;
        RegisteredDriveList::Load();
    }

    // As the program finds the list at its next start.
    static void restart()
    {
        RegisteredDriveList::Loaded = FALSE;
        RegisteredDriveList::Serials.RemoveAll();
        RegisteredDriveList::Names.RemoveAll();
        // 7 is neither of the option's two values, so a 0 or 1 seen after a restart was put there
        // by Load and is not left over.
        RegisteredDriveList::PermitOption = 7;
        RegisteredDriveList::Load();
    }

    // An index outside the list fails the test here and gives an empty name.
    static CString name_at(int index)
    {
        CString name;
        EXPECT_TRUE(RegisteredDriveList::GetAt(index, NULL, &name));
        return name;
    }

    // The same file that the program reaches as C:\WINDOWS\system32\QVreg.bin, seen from outside
    // the machine so that a test can measure, cut or overwrite it.
    std::filesystem::path list_file() const { return machine.c_drive("WINDOWS/system32/QVreg.bin"); }

    // mkfs.fat takes the volume serial as hexadecimal digits, so "1234ABCD" becomes the serial
    // 0x1234ABCD that the list is searched for.
    std::string plug_stick(const char *serial)
    {
        std::filesystem::path image = machine.layout().disks() / "stick.img";
        write_fat_partition_image(image, std::string("-n KORVSTICK -i ") + serial);
        return plug(image, true);
    }
};

// Add returns the entry's index. A serial already in the list gives the index it has and leaves
// its first name, so "Same serial" never appears.
TEST_F(RegisteredDrives, EntriesAreKnownByTheirSerialAndSurviveARestart)
{
    EXPECT_EQ(RegisteredDriveList::GetCount(), 0);
    EXPECT_EQ(RegisteredDriveList::Add("Stick", 0x1234ABCD), 0);
    EXPECT_EQ(RegisteredDriveList::Add("Same serial", 0x1234ABCD), 0) << "one serial, one entry";
    EXPECT_EQ(RegisteredDriveList::Add("", 0x00000005), 1);
    EXPECT_EQ(RegisteredDriveList::Add(CString(std::string(57, 'a').c_str()), 0xFF000000), 2);
    EXPECT_EQ(RegisteredDriveList::Add(CString(std::string(60, 'b').c_str()), 0x80808080), 3);
    // Find goes by the serial and ignores the name: "anything" finds entry 1, while "Stick" with a
    // serial one higher than its own finds nothing.
    EXPECT_EQ(RegisteredDriveList::Find("anything", 0x00000005), 1);
    EXPECT_EQ(RegisteredDriveList::Find("Stick", 0x1234ABCE), -1);

    restart();
    ASSERT_EQ(RegisteredDriveList::GetCount(), 4);
    EXPECT_EQ(std::filesystem::file_size(list_file()), 4u * sizeof(RegisteredDriveRecord));
    const struct {
        DWORD serial;
        std::string name;
    } expected[] = {{0x1234ABCD, "Stick"},
                    {0x00000005, "<No name>"},
                    {0xFF000000, std::string(56, 'a')},
                    {0x80808080, std::string(56, 'b')}};
    for (int index = 0; index < 4; index++) {
        DWORD serial = 0;
        CString name;
        ASSERT_TRUE(RegisteredDriveList::GetAt(index, &serial, &name));
        EXPECT_EQ(serial, expected[index].serial) << index;
        EXPECT_EQ(std::string((LPCSTR)name), expected[index].name) << index;
    }
    // GetAt accepts null for either result, and index 4 is one past the last of the four entries.
    EXPECT_FALSE(RegisteredDriveList::GetAt(4, NULL, NULL));
    EXPECT_EQ(RegisteredDriveList::IsPermitOnlyRegistered(), 0);

    // Removing entry 0 moves the others down by one, and index 9 is ignored. No write is asked for
    // here, so the restart shows that RemoveAt saves the list itself.
    RegisteredDriveList::RemoveAt(0);
    RegisteredDriveList::RemoveAt(9);
    restart();
    ASSERT_EQ(RegisteredDriveList::GetCount(), 3);
    EXPECT_EQ(std::string((LPCSTR)name_at(0)), "<No name>");
    EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\system32\\QVreg.bin") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(RegisteredDrives, EveryWriteHidesTheSerialsInNewFiller)
{
    RegisteredDriveList::Add("Stick", 0x1234ABCD);
    RegisteredDriveList::Add("Card", 0x0BADF00D);
    auto contents = [this] {
        std::ifstream in(list_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string first = contents();
    // More than a second passes, so even filler that depended on a clock of whole seconds would
    // change between the two writes.
    Sleep(1100);
    RegisteredDriveList::WriteFile();
    std::string second = contents();
    ASSERT_EQ(first.size(), second.size());
    // These are the four bytes of 0x1234ABCD as a little-endian DWORD; the serial must not lie in
    // the file in that plain form.
    EXPECT_EQ(first.find("\xCD\xAB\x34\x12"), std::string::npos);
    int differing = 0;
    for (size_t at = 0; at < first.size(); at++)
        differing += first[at] != second[at];
    // At least 181 of the 236 bytes must differ, which leaves 55 for the names, the serials and
    // filler bytes that happen to match.
    EXPECT_GT(differing, 180) << "of 2 x 118 bytes, all but the serials and names are filler";
    restart();
    ASSERT_EQ(RegisteredDriveList::GetCount(), 2);
    DWORD serial = 0;
    EXPECT_TRUE(RegisteredDriveList::GetAt(1, &serial, NULL));
    EXPECT_EQ(serial, 0x0BADF00Du);
}

// Each restart overwrites the option in memory before loading, so the values read back come from
// where the setter stored them.
TEST_F(RegisteredDrives, TheOptionIsKeptInTheRegistryByItsLowByte)
{
    EXPECT_EQ(RegisteredDriveList::IsPermitOnlyRegistered(), 0);
    RegisteredDriveList::SetPermitOnlyRegistered(1);
    restart();
    EXPECT_EQ(RegisteredDriveList::IsPermitOnlyRegistered(), 1);
    RegisteredDriveList::SetPermitOnlyRegistered(0);
    restart();
    EXPECT_EQ(RegisteredDriveList::IsPermitOnlyRegistered(), 0);
}

TEST_F(RegisteredDrives, ADamagedFileReadsAsFarAsItsWholeRecords)
{
    RegisteredDriveList::Add("Kept", 0xCAFEF00D);
    // One whole record and 50 bytes of a second remain; the tail is dropped and the first entry
    // still reads.
    std::filesystem::resize_file(list_file(), sizeof(RegisteredDriveRecord) + 50);
    restart();
    ASSERT_EQ(RegisteredDriveList::GetCount(), 1);
    EXPECT_EQ(std::string((LPCSTR)name_at(0)), "Kept");

    std::mt19937 random(8);
    // Records are 118 bytes, so these sizes give 0, 0, 1, 8 and 593 entries; 1000 bytes, for
    // example, hold 8 records and 56 bytes over. Random content does not change the count, and a
    // name must still stay within 56 characters.
    for (size_t size : {0u, 117u, 118u, 1000u, 70000u}) {
        std::string bytes(size, '\0');
        for (char &byte : bytes)
            byte = static_cast<char>(random());
        // The stream below is not checked, so without write permission it would fail unnoticed and
        // the old content would be tested again.
        std::filesystem::permissions(list_file(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        std::ofstream(list_file(), std::ios::binary | std::ios::trunc) << bytes;
        restart();
        EXPECT_EQ(RegisteredDriveList::GetCount(), static_cast<int>(size / sizeof(RegisteredDriveRecord)));
        for (int index = 0; index < RegisteredDriveList::GetCount(); index++)
            EXPECT_LE(name_at(index).GetLength(), 56);
    }
}

// CheckRegisteredDrive returns FALSE for an unregistered stick whether or not it ejects it, so the
// disk list is what tells the two apart.
TEST_F(RegisteredDrives, AnUnregisteredStickIsEjectedOnlyWhileTheOptionIsOn)
{
    std::string root = plug_stick("1234ABCD");
    EXPECT_FALSE(CheckRegisteredDrive(root.c_str())) << "option off";
    EXPECT_FALSE(IsDriveRegistered(root.c_str()));
    EXPECT_EQ(kernel().list_disks().size(), 1u);

    RegisteredDriveList::SetPermitOnlyRegistered(1);
    EXPECT_FALSE(IsDriveRegistered(root.c_str()));
    EXPECT_EQ(kernel().list_disks().size(), 1u) << "the check alone ejects nothing";
    EXPECT_FALSE(CheckRegisteredDrive(root.c_str()));
    EXPECT_TRUE(kernel().list_disks().empty());
    // The drive letter went with the disk, and nothing is left to unplug.
    EXPECT_EQ(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

// The serial read from the plugged volume matches the listed one, so the stick is accepted
// although the option is on.
TEST_F(RegisteredDrives, ARegisteredStickStays)
{
    std::string root = plug_stick("1234ABCD");
    RegisteredDriveList::SetPermitOnlyRegistered(1);
    RegisteredDriveList::Add("Stick", 0x1234ABCD);
    EXPECT_TRUE(IsDriveRegistered(root.c_str()));
    EXPECT_TRUE(CheckRegisteredDrive(root.c_str()));
    EXPECT_EQ(kernel().list_disks().size(), 1u);
    unplug();
}

// The result is FALSE because the stick is unregistered, not because the eject worked: the open
// handle keeps the disk in place.
TEST_F(RegisteredDrives, AnOpenFileVetoesTheEjectAndTheStickStays)
{
    std::string root = plug_stick("1234ABCD");
    ASSERT_TRUE(write_file(root + "OPEN.TXT", "held"));
    HANDLE file = CreateFileA((root + "OPEN.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                              NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    RegisteredDriveList::SetPermitOnlyRegistered(1);
    EXPECT_FALSE(CheckRegisteredDrive(root.c_str()));
    EXPECT_EQ(kernel().list_disks().size(), 1u);
    CloseHandle(file);
    unplug();
}

// EjectDrive is called directly, so neither the option nor the list plays a part. A root such as
// "d:\" ejects nothing; a caller has to pass the letter in upper case.
TEST_F(RegisteredDrives, ALowerCaseLetterIsNotEjected)
{
    std::string root = plug_stick("1234ABCD");
    root[0] = static_cast<char>(root[0] - 'A' + 'a');
    EjectDrive(root.c_str());
    EXPECT_EQ(kernel().list_disks().size(), 1u);
    unplug();
}

} // namespace
} // namespace engine::testing
