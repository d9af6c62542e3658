// Device names, links and letters of a machine with an image disk and mounted volumes.
#include "OnAMachineForTheEngine.h"
#include "PartitionedDisk.h"

#include <ntddstor.h>

#include <cstring>
#include <fstream>

namespace engine::testing {
namespace {

// Exercises the drive functions on a machine that gets an extra image disk whose partition
// contains a real volume. The fixture builds a container file, copies its bytes into the partition
// and finds out which letter the disk received; the tests then reach the same volume by letter, by
// device name or as a file on drive C. Names and sizes expected below follow from that layout: the
// disk is Harddisk1, its partition has 4096 sectors and the volume inside has 4095.
constexpr const char *password = "correct horse";

class DriveUtilities : public OnAMachineWithTheClient {
protected:
    // An image disk whose first partition (sectors 2048 to 6143, type 06) holds a volume; the
    // root of the letter it gets.
    std::string plug_disk_with_a_volume()
    {
        make_container("part.qvd", 1, password, 4095);
        std::ifstream in(machine.c_drive("part.qvd"), std::ios::binary);
        volume.assign(std::istreambuf_iterator<char>(in), {});
        std::filesystem::path image_path = machine.layout().disks() / "part.img";
        machine::testing::write_one_partition_disk(image_path, 8u << 20, 4096, machine::testing::fat16_partition_type,
                                                   volume.data(), volume.size());
        // The new letter is not known beforehand, so the drive masks before and after attaching
        // are compared. The lowest added bit gives it: a difference of 0x8 is bit 3, letter D.
        DWORD before = GetLogicalDrives();
        EXPECT_TRUE(kernel().attach_disk(image_path.string(), {}).ok());
        DWORD added = GetLogicalDrives() & ~before;
        EXPECT_NE(added, 0u);
        int letter = 0;
        while (added != 0 && (added & (1u << letter)) == 0)
            letter++;
        return std::string(1, static_cast<char>('A' + letter)) + ":\\";
    }

    // Keeps the container's bytes so that tests can compare sectors read through the client with
    // them.
    std::vector<uint8_t> volume;
};

TEST_F(DriveUtilities, APartitionRootAndItsDeviceNameLeadToEachOther)
{
    std::string root = plug_disk_with_a_volume();
    EXPECT_STREQ(client.DriveRootToDevicePath(root.c_str()), "\\Device\\Harddisk1\\Partition1");
    // DeviceToDrive yields a zero-based letter index, ignores case in the device name and gives -1
    // for a device without a letter.
    EXPECT_EQ(client.DeviceToDrive("\\Device\\Harddisk1\\Partition1"), root[0] - 'A');
    EXPECT_EQ(client.DeviceToDrive("\\DEVICE\\HARDDISK1\\PARTITION1"), root[0] - 'A');
    EXPECT_EQ(client.DeviceToDrive("\\Device\\Harddisk7\\Partition1"), -1);
    std::string lower = root;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    // Unlike the opposite direction, this lookup depends on case: the root in lower case finds no
    // device, although DriveRootExists accepts it further down.
    EXPECT_TRUE(client.DriveRootToDevicePath(lower.c_str()).IsEmpty());
    // This test attaches no floppy, yet both roots have a device name. The match is exact, so a
    // small letter does not get it.
    EXPECT_STREQ(client.DriveRootToDevicePath("A:\\"), "\\Device\\Floppy0");
    EXPECT_STREQ(client.DriveRootToDevicePath("B:\\"), "\\Device\\Floppy1");
    EXPECT_STRNE(client.DriveRootToDevicePath("a:\\"), "\\Device\\Floppy0");
    EXPECT_TRUE(client.DriveRootExists(lower.c_str()));
    EXPECT_FALSE(client.DriveRootExists("Q:\\"));
}

TEST_F(DriveUtilities, PartitionQueriesAndSectorZeroThroughATemporaryName)
{
    plug_disk_with_a_volume();
    ULONGLONG size = 0;
    DWORD type = 0;
    BOOL removable = TRUE;
    ASSERT_TRUE(client.GetPartitionInfo("\\Device\\Harddisk1\\Partition1", &size, &type, &removable));
    // The partition's 4096 sectors of 512 bytes make 2097152, one sector more than the volume
    // inside it.
    EXPECT_EQ(size, 4096u * 512u);
    EXPECT_EQ(type, 0x06u);
    EXPECT_FALSE(removable);
    // The output pointers can be omitted, which turns the query into a test for existence.
    // Partition0 is the Windows name for the whole disk.
    EXPECT_TRUE(client.GetPartitionInfo("\\Device\\Harddisk1\\Partition0"));
    EXPECT_FALSE(client.GetPartitionInfo("\\Device\\Harddisk9\\Partition1", &size));

    BYTE sector[512];
    ASSERT_TRUE(client.ReadVolumeSector("\\Device\\Harddisk1\\Partition1", sector));
    EXPECT_EQ(std::memcmp(sector, volume.data(), 512), 0);
    // Cleared so that the second comparison cannot succeed on bytes left from the first read.
    std::memset(sector, 0, sizeof sector);
    // The partition was filled from this container file, so its first sector must be the same.
    ASSERT_TRUE(client.ReadVolumeSector("C:\\part.qvd", sector));
    EXPECT_EQ(std::memcmp(sector, volume.data(), 512), 0);
    EXPECT_FALSE(client.ReadVolumeSector("C:\\absent.qvd", sector));
    // No temporary name outlives its operation.
    char names[4096];
    // With no name given, QueryDosDeviceA lists all defined names, each ended by a null and the
    // list by an empty one, which is where the loop stops.
    DWORD length = QueryDosDeviceA(nullptr, names, sizeof names);
    for (const char *name = names; length > 0 && *name; name += std::strlen(name) + 1)
        EXPECT_NE(std::strncmp(name, "xyz", 3), 0) << name;
}

TEST_F(DriveUtilities, ADriveRootMountsThroughItsPartitionDevice)
{
    std::string root = plug_disk_with_a_volume();
    ASSERT_TRUE(client.Mount(root.c_str(), "F:\\", password));
    // The client keeps the device name rather than the root it was given, so the volume is
    // recognised under that name too.
    EXPECT_STREQ(client.GetMountedVolumePath("F:\\"), "\\Device\\Harddisk1\\Partition1");
    EXPECT_TRUE(client.IsVolumeMounted("\\Device\\Harddisk1\\Partition1"));
    // The size is that of the volume, 4095 sectors, and not of the partition around it.
    EXPECT_EQ(client.GetMountedVolumeSize("F:"), 4095u * 512u);
    // A partition volume whose device still has its letter is not lost.
    CString lost;
    EXPECT_FALSE(client.FindLostDeviceDrive(lost));
    // Emptied first, so that the list compared below holds nothing but the text of the refused
    // mount.
    win32::ui::MessageSink::instance().clear();
    EXPECT_FALSE(client.Mount("\\Device\\Harddisk1\\Partition1", "G:\\", password));
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"The device is already mounted."});
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

TEST_F(DriveUtilities, APartitionVolumeWhoseDiskWentWithoutSafeRemovalIsLost)
{
    std::string root = plug_disk_with_a_volume();
    ASSERT_TRUE(client.Mount(root.c_str(), "F:\\", password));
    // Disk 1 is the one plugged above. The volume stays mounted while its device disappears, which
    // is the state the search looks for.
    ASSERT_EQ(kernel().detach_disk(1, false), STATUS_SUCCESS);
    CString lost;
    EXPECT_TRUE(client.FindLostDeviceDrive(lost));
    EXPECT_STREQ(lost, "F:\\");
    EXPECT_TRUE(client.Unmount("F:\\", 1));
    // Once the volume is unmounted, the search has nothing left to report.
    EXPECT_FALSE(client.FindLostDeviceDrive(lost));
}

TEST_F(DriveUtilities, DriveSizesAndTypes)
{
    std::string root = plug_disk_with_a_volume();
    EXPECT_STREQ(GetDriveTypeName(root.c_str()), "Fixed");
    EXPECT_STREQ(GetDriveTypeName("Q:\\"), "");
    // A partition with no file system gives its length.
    EXPECT_EQ(client.GetDriveSize(root.c_str()), 4096u * 512u);
    EXPECT_EQ(client.GetDriveSize("Q:\\"), 0u);
    std::string container = make_container("v.qvd", 1, password, 64);
    ASSERT_TRUE(client.Mount(container.c_str(), "F:\\", password));
    // A mounted volume without a file system also reports its raw length, here 64 * 512 = 32768
    // bytes.
    EXPECT_EQ(client.GetDriveSize("F:\\"), 64u * 512u);
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

TEST_F(DriveUtilities, AFloppyIsOneMebibyteOnlyByItsExactRoot)
{
    std::filesystem::path image_path = machine.layout().disks() / "floppy.img";
    std::vector<char> image(1474560, 0);
    std::ofstream(image_path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    ASSERT_TRUE(kernel().attach_disk(image_path.string(), {.removable = true, .floppy = true}).ok());
    EXPECT_STREQ(GetDriveTypeName("A:\\"), "Removable");
    // The image holds 1474560 bytes, so the result is a fixed value for this exact root and not a
    // measurement. The root in lower case misses that special case.
    EXPECT_EQ(client.GetDriveSize("A:\\"), 1048576u);
    EXPECT_NE(client.GetDriveSize("a:\\"), 1048576u);
}

TEST_F(DriveUtilities, TheHighestFreeLetterAndNoneWhenAllAreTaken)
{
    // The result is a zero-based index, so 25 is Z. Once Z is mounted the search moves down to 24,
    // Y.
    EXPECT_EQ(FindHighestFreeDrive(), 25);
    std::string container = make_container("v.qvd", 1, password, 64);
    ASSERT_TRUE(client.Mount(container.c_str(), "Z:\\", password));
    EXPECT_EQ(FindHighestFreeDrive(), 24);
    EXPECT_TRUE(client.Unmount("Z:\\", 0));
}

TEST_F(DriveUtilities, NoFreeLetterWhenEveryLetterIsTaken)
{
    DWORD used = GetLogicalDrives();
    std::vector<std::string> defined;
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        // Letters already in use are skipped, so only names defined by this test are collected and
        // later removed.
        if (used & (1u << (letter - 'A')))
            continue;
        std::string name = std::string(1, letter) + ":";
        ASSERT_TRUE(DefineDosDeviceA(0, name.c_str(), "C:\\")) << name;
        defined.push_back(name);
    }
    EXPECT_EQ(FindHighestFreeDrive(), -1);
    for (const std::string &name : defined)
        DefineDosDeviceA(DDD_REMOVE_DEFINITION, name.c_str(), nullptr);
    // Z being found again shows that the removal above took effect.
    EXPECT_EQ(FindHighestFreeDrive(), 25);
}

TEST_F(DriveUtilities, TheStorageDescriptorAndTheSerialOfADrive)
{
    std::string root = plug_disk_with_a_volume();
    BYTE descriptor[551];
    // The size is the buffer's capacity on the way in and the number of bytes returned on the way
    // out.
    DWORD size = sizeof descriptor;
    ASSERT_TRUE(QueryStorageDescriptor(root.c_str(), descriptor, &size));
    ASSERT_GE(size, sizeof(STORAGE_DEVICE_DESCRIPTOR));
    auto *device = reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR *>(descriptor);
    EXPECT_EQ(device->Size, size);
    EXPECT_FALSE(device->RemovableMedia);
    // A buffer too short for the whole descriptor still counts as success, with just 8 bytes
    // delivered. Callers must therefore check the size before they read later fields.
    DWORD small = 8;
    ASSERT_TRUE(QueryStorageDescriptor(root.c_str(), descriptor, &small));
    EXPECT_EQ(small, 8u);
    EXPECT_FALSE(QueryStorageDescriptor("Q:\\", descriptor, &size));

    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    CString found;
    EXPECT_TRUE(FindDriveBySerial(serial, &found));
    EXPECT_STREQ(found, "C:\\");
    // The result argument is optional, and a serial that no drive carries gives false.
    EXPECT_FALSE(FindDriveBySerial(serial + 1));
}

} // namespace
} // namespace engine::testing
