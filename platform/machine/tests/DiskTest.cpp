/*
 * Tests disk images being plugged into and unplugged from a running machine, watched from several
 * sides: NT device names, the drive letter list, Win32 volume calls and volume broadcasts. The
 * fixture writes an image with two partitions but plugs nothing; each test attaches what it needs,
 * either with the machine command in a process of its own or straight through the kernel
 * interface. Tests then open device paths and compare the letters other than C:. In the broadcast
 * test a callback gathers letter masks under a lock while the test body waits for the bits it
 * expects.
 */
#include "OnARunningMachine.h"

#include <windows.h>

#include "win32/user32/DeviceChangeReceiver.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace machine::testing {
namespace {

constexpr std::uint32_t sector_bytes = 512;
// 8 MiB is 16384 sectors of 512 bytes, which leaves room for the partitions the fixture lays out.
constexpr std::uint64_t image_bytes = 8u << 20;
constexpr unsigned char fat16_partition = 0x06;
// Four entries of 16 bytes from 446 end at 510, where the boot signature starts, so a caller of
// write_mbr_image may pass at most four partitions.
constexpr std::size_t partition_table_offset = 446;
constexpr std::size_t partition_entry_bytes = 16;

// Both values count sectors, not bytes, as the partition table stores them.
struct Partition {
    std::uint32_t first_sector;
    std::uint32_t sectors;
};

// A zero-filled disk image with an MBR of primary partitions.
void write_mbr_image(const std::filesystem::path &path, const std::vector<Partition> &partitions)
{
    std::vector<unsigned char> mbr(sector_bytes, 0);
    const std::uint32_t signature = 0x4B6F7276;
    // The disk signature has its place at byte 440 of an MBR, just before the partition table.
    std::memcpy(mbr.data() + 440, &signature, sizeof signature);
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        unsigned char *entry = mbr.data() + partition_table_offset + partition_entry_bytes * i;
        entry[4] = fat16_partition;
        // The fields are copied because they are not aligned for a 32-bit store: the first entry's
        // start sector is at 446 + 8 = 454. The copy keeps the host's byte order, which must be
        // little-endian, as the MBR format is.
        std::memcpy(entry + 8, &partitions[i].first_sector, 4);
        std::memcpy(entry + 12, &partitions[i].sectors, 4);
    }
    // These two bytes mark the sector as a boot record; without them a reader of the format does
    // not accept the table.
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(mbr.data()), static_cast<std::streamsize>(mbr.size()));
    // Writing one byte at the last offset stretches the file to its full size, and the gap after
    // the MBR reads as zeros.
    out.seekp(static_cast<std::streamoff>(image_bytes - 1));
    out.put('\0');
}

class PluggedDisk : public OnARunningMachine {
protected:
    void SetUp() override
    {
        OnARunningMachine::SetUp();
        image = machine.layout().disks() / "two.img";
        // The partitions lie end to end: the first covers sectors 2048 to 6143, and the second
        // starts at 6144 and ends before 14336, inside the image's 16384 sectors.
        write_mbr_image(image, {{2048, 4096}, {6144, 8192}});
    }

    // The machine command, run as a user would run it.
    std::string machine_command(std::vector<std::string> arguments) const
    {
        // The tool's path and the machine's root go in front, so callers pass only the subcommand
        // and its arguments.
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", machine.layout().root.string()});
        host::testing::Subprocess tool(std::move(arguments));
        // Only the first line of output is returned. The wait that follows means the tool has
        // ended before a test looks at what it changed.
        std::string line = tool.read_line();
        tool.wait();
        return line;
    }

    // Tells whether an NT path opens for reading. The handle is closed at once, so a check leaves
    // nothing open on a disk that a later step unplugs.
    bool opens(const std::u16string &nt_path)
    {
        host::CreateFileRequest request{nt_path, FILE_READ_DATA, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
        auto opened = kernel().create_file(request);
        if (opened)
            kernel().close(opened.value().handle);
        return opened.ok();
    }

    // C: is there before any image is plugged, so it is dropped and the tests can count just the
    // letters their own disks brought.
    std::vector<host::DriveLetter> letters_besides_c()
    {
        auto drives = kernel().list_drives();
        std::erase_if(drives, [](const host::DriveLetter &drive) { return drive.letter == u'C'; });
        return drives;
    }

    std::filesystem::path image;
};

TEST_F(PluggedDisk, PartitionsGetDevicesAndLettersUntilUnplugged)
{
    EXPECT_EQ(machine_command({"plug", image.string()}), "disk 1: \\Device\\Harddisk1");
    // Partition0 stands for the whole disk, so an image with two partitions has three devices, and
    // Partition3 must not open.
    for (const char16_t *device :
         {u"\\Device\\Harddisk1\\Partition0", u"\\Device\\Harddisk1\\Partition1", u"\\Device\\Harddisk1\\Partition2"})
        EXPECT_TRUE(opens(device));
    EXPECT_FALSE(opens(u"\\Device\\Harddisk1\\Partition3"));
    auto letters = letters_besides_c();
    // This has to be an assertion that ends the test, since letters[0] is used below.
    ASSERT_EQ(letters.size(), 2u);
    for (const host::DriveLetter &drive : letters)
        EXPECT_EQ(drive.type, host::DriveType::fixed);
    std::string root{static_cast<char>(letters[0].letter), ':', '\\'};
    // The same type is asked for through Win32, which must agree with the kernel's letter list.
    EXPECT_EQ(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeA("C:\\"), static_cast<UINT>(DRIVE_FIXED));

    EXPECT_EQ(machine_command({"unplug", "1"}), "unplugged disk 1");
    EXPECT_FALSE(opens(u"\\Device\\Harddisk1\\Partition0"));
    EXPECT_FALSE(opens(u"\\Device\\Harddisk1\\Partition1"));
    EXPECT_TRUE(letters_besides_c().empty());
    // C: still exists here, yet the list must be empty: the machine's own drive does not count as
    // a plugged disk.
    EXPECT_TRUE(kernel().list_disks().empty());
}

// The volume broadcasts one receiver heard: the letters of each event, bit by bit.
class HeardBroadcasts {
public:
    // The returned function holds a pointer to this object, so the object must outlive the
    // receiver. The test declares it first, and it is therefore destroyed last.
    win32::broadcast::DeviceChangeCallback callback()
    {
        return [this](WPARAM event, const DEV_BROADCAST_VOLUME &volume) {
            std::lock_guard guard(lock_);
            EXPECT_EQ(volume.dbcv_size, sizeof(DEV_BROADCAST_VOLUME));
            EXPECT_EQ(volume.dbcv_devicetype, static_cast<DWORD>(DBT_DEVTYP_VOLUME));
            EXPECT_EQ(volume.dbcv_flags, 0);
            // Clearing the lowest set bit must leave nothing: 0x08 & 0x07 is 0, while a mask of
            // two letters, 0x18 & 0x17, gives 0x10.
            EXPECT_EQ(volume.dbcv_unitmask & (volume.dbcv_unitmask - 1), 0u) << "one letter a broadcast";
            // Masks are merged per event, so 0x08 followed by 0x10 gives 0x18. The order of the
            // broadcasts and any repeats are not kept.
            units_[event] |= volume.dbcv_unitmask;
            changed_.notify_all();
        };
    }
    void wait_for(WPARAM event, DWORD units)
    {
        std::unique_lock guard(lock_);
        // The wait has no time limit and ends only when all the wanted bits are in. Extra bits do
        // not hold it up, which is why the test compares the exact mask afterwards.
        changed_.wait(guard, [&] { return (units_[event] & units) == units; });
    }
    DWORD units(WPARAM event)
    {
        std::lock_guard guard(lock_);
        // An event that was never heard gives 0, because the lookup adds an empty entry.
        return units_[event];
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<WPARAM, DWORD> units_;
};

// Builds the mask a volume broadcast uses, with bit 0 for A:. D: and E: together give 0x08 | 0x10
// = 0x18. Letters must be upper case.
DWORD unit_mask(const std::vector<host::DriveLetter> &letters)
{
    DWORD mask = 0;
    for (const host::DriveLetter &drive : letters)
        mask |= 1u << (drive.letter - u'A');
    return mask;
}

TEST_F(PluggedDisk, PlugAndUnplugAreBroadcastToEveryReceiver)
{
    HeardBroadcasts heard;
    // Listening starts before the plug, or the arrival broadcasts could be missed.
    auto receiver = win32::broadcast::DeviceChangeReceiver::listen(heard.callback());
    ASSERT_TRUE(receiver.ok()) << receiver.error();
    {
        // Another program registers and is killed: the broadcasts that follow must not trip on it.
        host::testing::Subprocess watcher(
            {KORVANA_MACHINE_PROBE, machine.layout().root.string(), "watch-drives", "-"});
        // This line shows that the watcher has got as far as watching, so the kill hits a
        // registered program and not one still starting.
        ASSERT_EQ(watcher.read_line(), "watching");
        watcher.kill_now();
        watcher.wait();
    }

    ASSERT_EQ(machine_command({"plug", image.string()}), "disk 1: \\Device\\Harddisk1");
    auto letters = letters_besides_c();
    ASSERT_EQ(letters.size(), 2u);
    // The mask is taken while the disk is plugged, as the letters are gone from the list after the
    // unplug.
    DWORD both = unit_mask(letters);
    heard.wait_for(DBT_DEVICEARRIVAL, both);
    EXPECT_EQ(heard.units(DBT_DEVICEARRIVAL), both);
    EXPECT_EQ(heard.units(DBT_DEVICEREMOVECOMPLETE), 0u);

    // Here the disk is named by its image path; the first test unplugs by number.
    ASSERT_EQ(machine_command({"unplug", image.string()}), "unplugged disk 1");
    heard.wait_for(DBT_DEVICEREMOVECOMPLETE, both);
    EXPECT_EQ(heard.units(DBT_DEVICEREMOVECOMPLETE), both);
}

TEST_F(PluggedDisk, FloppyImagesAreFloppyDrives)
{
    // 2880 sectors of 512 bytes, the size of a 1.44 MB floppy.
    constexpr std::uintmax_t high_density_bytes = 1474560;
    std::filesystem::path floppy = machine.layout().disks() / "boot.img";
    // The temporary stream closes at the end of this statement, so the file exists and is no
    // longer open when it is resized.
    std::ofstream(floppy, std::ios::binary).put('\0');
    std::filesystem::resize_file(floppy, high_density_bytes);
    EXPECT_EQ(machine_command({"plug", floppy.string(), "--floppy"}), "floppy 0: \\Device\\Floppy0");
    EXPECT_TRUE(opens(u"\\Device\\Floppy0"));
    auto letters = letters_besides_c();
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].letter, u'A');
    EXPECT_EQ(letters[0].type, host::DriveType::removable);
    auto disks = kernel().list_disks();
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_TRUE(disks[0].floppy);
    EXPECT_EQ(disks[0].number, 0u);
    // Floppy 0 and hard disk 0 are different disks, and there is no hard disk 0.
    EXPECT_EQ(kernel().detach_disk(0, false), STATUS_NO_SUCH_DEVICE);
    EXPECT_EQ(machine_command({"unplug", floppy.string()}), "unplugged floppy 0");
    EXPECT_FALSE(opens(u"\\Device\\Floppy0"));
    EXPECT_TRUE(letters_besides_c().empty());
    // A file of no floppy size is refused as a floppy.
    EXPECT_EQ(kernel().attach_disk(image.string(), {.floppy = true}).error(), STATUS_UNRECOGNIZED_MEDIA);
}

TEST_F(PluggedDisk, RemovableDiskLettersAreRemovable)
{
    EXPECT_EQ(machine_command({"plug", image.string(), "--removable"}), "disk 1: \\Device\\Harddisk1");
    auto letters = letters_besides_c();
    ASSERT_EQ(letters.size(), 2u);
    for (const host::DriveLetter &drive : letters)
        EXPECT_EQ(drive.type, host::DriveType::removable);
    ASSERT_EQ(kernel().list_disks().size(), 1u);
    EXPECT_TRUE(kernel().list_disks()[0].removable);
    // The same image is still plugged, so a second attach must collide instead of giving it
    // another disk number.
    EXPECT_EQ(kernel().attach_disk(image.string(), {}).error(), STATUS_OBJECT_NAME_COLLISION);
    EXPECT_EQ(kernel().detach_disk(7, false), STATUS_NO_SUCH_DEVICE);
}

TEST_F(PluggedDisk, LockNeedsTheOnlyHandleAndDismountEndsTheOthers)
{
    ASSERT_TRUE(kernel().attach_disk(image.string(), {}).ok());
    auto letters = letters_besides_c();
    ASSERT_FALSE(letters.empty());
    // There is no backslash after the colon: the path then names the volume itself, where "D:\"
    // would name its root folder.
    std::string volume = std::string("\\\\.\\") + static_cast<char>(letters[0].letter) + ":";
    auto open_volume = [&] {
        // Both opens share reading and writing, so the second is not refused by the share mode and
        // the lock is what gets tested.
        return CreateFileA(volume.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    HANDLE first = open_volume();
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
    HANDLE second = open_volume();
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // The second handle is still open, so the lock must fail; once that handle is closed the same
    // request succeeds.
    EXPECT_FALSE(DeviceIoControl(first, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(DeviceIoControl(first, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr))
        << GetLastError();

    // A handle opened before the dismount is of the old volume, and its requests fail.
    HANDLE old = first;
    HANDLE keeper = INVALID_HANDLE_VALUE;
    // The lock has to go first, because a locked volume cannot be opened again and the next open
    // would fail.
    EXPECT_TRUE(DeviceIoControl(first, FSCTL_UNLOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    keeper = open_volume();
    ASSERT_NE(keeper, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeviceIoControl(keeper, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr))
        << GetLastError();
    char sector[512];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(old, sector, sizeof sector, &read, nullptr));
    // The handle that asked for the dismount belongs to the old volume as well, so it fails like
    // the other.
    EXPECT_FALSE(ReadFile(keeper, sector, sizeof sector, &read, nullptr));
    CloseHandle(old);
    CloseHandle(keeper);
    // A fresh open mounts the volume again.
    HANDLE fresh = open_volume();
    ASSERT_NE(fresh, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ReadFile(fresh, sector, sizeof sector, &read, nullptr)) << GetLastError();
    EXPECT_EQ(read, sizeof sector);
    CloseHandle(fresh);
}

} // namespace
} // namespace machine::testing
