#include "OnARunningMachine.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace machine::testing {
namespace {

constexpr std::uint32_t sector_bytes = 512;
constexpr std::uint64_t image_bytes = 8u << 20;
constexpr unsigned char fat16_partition = 0x06;
constexpr std::size_t partition_table_offset = 446;
constexpr std::size_t partition_entry_bytes = 16;

struct Partition {
    std::uint32_t first_sector;
    std::uint32_t sectors;
};

// A zero-filled disk image with an MBR of primary partitions.
void write_mbr_image(const std::filesystem::path &path, const std::vector<Partition> &partitions)
{
    std::vector<unsigned char> mbr(sector_bytes, 0);
    const std::uint32_t signature = 0x4B6F7276;
    std::memcpy(mbr.data() + 440, &signature, sizeof signature);
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        unsigned char *entry = mbr.data() + partition_table_offset + partition_entry_bytes * i;
        entry[4] = fat16_partition;
        std::memcpy(entry + 8, &partitions[i].first_sector, 4);
        std::memcpy(entry + 12, &partitions[i].sectors, 4);
    }
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(mbr.data()), static_cast<std::streamsize>(mbr.size()));
    out.seekp(static_cast<std::streamoff>(image_bytes - 1));
    out.put('\0');
}

class PluggedDisk : public OnARunningMachine {
protected:
    void SetUp() override
    {
        OnARunningMachine::SetUp();
        image = machine.layout().disks() / "two.img";
        write_mbr_image(image, {{2048, 4096}, {6144, 8192}});
    }

    // The machine command, run as a user would run it.
    std::string machine_command(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", machine.layout().root.string()});
        host::testing::Subprocess tool(std::move(arguments));
        std::string line = tool.read_line();
        tool.wait();
        return line;
    }

    bool opens(const std::u16string &nt_path)
    {
        host::CreateFileRequest request{nt_path, FILE_READ_DATA, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
        auto opened = kernel().create_file(request);
        if (opened)
            kernel().close(opened.value().handle);
        return opened.ok();
    }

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
    for (const char16_t *device :
         {u"\\Device\\Harddisk1\\Partition0", u"\\Device\\Harddisk1\\Partition1", u"\\Device\\Harddisk1\\Partition2"})
        EXPECT_TRUE(opens(device));
    EXPECT_FALSE(opens(u"\\Device\\Harddisk1\\Partition3"));
    auto letters = letters_besides_c();
    ASSERT_EQ(letters.size(), 2u);
    for (const host::DriveLetter &drive : letters)
        EXPECT_EQ(drive.type, host::DriveType::fixed);
    std::string root{static_cast<char>(letters[0].letter), ':', '\\'};
    EXPECT_EQ(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeA("C:\\"), static_cast<UINT>(DRIVE_FIXED));

    EXPECT_EQ(machine_command({"unplug", "1"}), "unplugged disk 1");
    EXPECT_FALSE(opens(u"\\Device\\Harddisk1\\Partition0"));
    EXPECT_FALSE(opens(u"\\Device\\Harddisk1\\Partition1"));
    EXPECT_TRUE(letters_besides_c().empty());
    EXPECT_TRUE(kernel().list_disks().empty());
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
    EXPECT_EQ(kernel().attach_disk(image.string(), false).error(), STATUS_OBJECT_NAME_COLLISION);
    EXPECT_EQ(kernel().detach_disk(7), STATUS_NO_SUCH_DEVICE);
}

TEST_F(PluggedDisk, LockNeedsTheOnlyHandleAndDismountEndsTheOthers)
{
    ASSERT_TRUE(kernel().attach_disk(image.string(), false).ok());
    auto letters = letters_besides_c();
    ASSERT_FALSE(letters.empty());
    std::string volume = std::string("\\\\.\\") + static_cast<char>(letters[0].letter) + ":";
    auto open_volume = [&] {
        return CreateFileA(volume.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    HANDLE first = open_volume();
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
    HANDLE second = open_volume();
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    EXPECT_FALSE(DeviceIoControl(first, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(DeviceIoControl(first, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr))
        << GetLastError();

    // A handle opened before the dismount is of the old volume, and its requests fail.
    HANDLE old = first;
    HANDLE keeper = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(DeviceIoControl(first, FSCTL_UNLOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    keeper = open_volume();
    ASSERT_NE(keeper, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeviceIoControl(keeper, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr))
        << GetLastError();
    char sector[512];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(old, sector, sizeof sector, &read, nullptr));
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
