// Disk images for the volume tests of a running machine, and the offline tools that judge them:
// dosfstools, mtools and ntfs-3g's tools, run as a user would run them.
#pragma once

#include "OnARunningMachine.h"
#include "PartitionedDisk.h"
#include "ShellCommand.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace machine::testing {

inline constexpr std::uint32_t sector_bytes = 512;
inline constexpr std::uint32_t partition_first_sector = one_partition_first_sector;
inline constexpr std::uint32_t partition_sectors = 80 * 2048; // 40 MiB: room for FAT32's least clusters
inline constexpr std::uint64_t disk_bytes = (partition_first_sector + partition_sectors + 2048ull) * sector_bytes;
inline constexpr unsigned char fat32_lba_partition = 0x0C;
inline constexpr std::size_t partition_table_offset = 446;
inline constexpr std::uint64_t removable_bytes = 16u << 20;

inline bool tool_installed(const std::string &name)
{
    return run("PATH=$PATH:/usr/sbin:/sbin command -v " + name).exit_code == 0;
}

inline std::string tool(const std::string &command)
{
    return "PATH=$PATH:/usr/sbin:/sbin " + command;
}

// A zero-filled (sparse) disk image with one primary partition.
inline void write_partitioned_image(const std::filesystem::path &path)
{
    write_one_partition_disk(path, disk_bytes, partition_sectors, fat32_lba_partition);
}

// The partition's bytes as an image of their own, for tools that take no offset.
inline std::filesystem::path extract_partition(const std::filesystem::path &disk)
{
    std::filesystem::path volume = disk;
    volume += ".volume";
    std::ifstream in(disk, std::ios::binary);
    std::ofstream out(volume, std::ios::binary | std::ios::trunc);
    in.seekg(static_cast<std::streamoff>(partition_first_sector) * sector_bytes);
    std::vector<char> buffer(1 << 20);
    std::uint64_t left = static_cast<std::uint64_t>(partition_sectors) * sector_bytes;
    while (left) {
        auto piece = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
        in.read(buffer.data(), piece);
        out.write(buffer.data(), piece);
        left -= static_cast<std::uint64_t>(piece);
    }
    return volume;
}

// A partitioned image whose partition holds what mkfs.fat made with `options`; a file system of
// `kib` KiB when given, else one filling the partition.
inline void write_fat_partition_image(const std::filesystem::path &disk, const std::string &options,
                                      std::uint32_t kib = 0)
{
    write_partitioned_image(disk);
    std::filesystem::path volume = disk;
    volume += ".made";
    std::ofstream(volume, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(volume, static_cast<std::uint64_t>(partition_sectors) * sector_bytes);
    // Appended piece by piece: GCC 12's optimiser misreads " " + a temporary.
    std::string command = "mkfs.fat " + options;
    command += " ";
    command += volume.string();
    if (kib) {
        command += " ";
        command += std::to_string(kib);
    }
    ASSERT_EQ(run(tool(command)).exit_code, 0);
    std::ifstream in(volume, std::ios::binary);
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(partition_first_sector) * sector_bytes);
    out << in.rdbuf();
    std::filesystem::remove(volume);
}

// mdir's "83 701 760 bytes free" as a number.
inline std::uint64_t free_bytes_listed(const std::string &listing)
{
    std::size_t end = listing.find(" bytes free");
    if (end == std::string::npos)
        return 0;
    std::size_t start = listing.rfind('\n', end);
    std::string digits;
    for (std::size_t i = start == std::string::npos ? 0 : start + 1; i < end; ++i)
        if (listing[i] >= '0' && listing[i] <= '9')
            digits += listing[i];
    return digits.empty() ? 0 : std::stoull(digits);
}

struct VolumeInformation {
    bool ok = false;
    std::string label;
    std::string file_system;
    DWORD serial = 0;
};

inline VolumeInformation volume_information(const std::string &root)
{
    VolumeInformation info;
    char label[MAX_PATH] = {};
    char file_system[MAX_PATH] = {};
    DWORD max_component = 0, flags = 0;
    info.ok = GetVolumeInformationA(root.c_str(), label, sizeof label, &info.serial, &max_component, &flags,
                                    file_system, sizeof file_system);
    info.label = label;
    info.file_system = file_system;
    return info;
}

inline bool write_file(const std::string &path, const std::string &content)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
              written == content.size();
    return CloseHandle(file) && ok;
}

inline std::string read_file(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string content(4096, '\0');
    DWORD read = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    content.resize(read);
    return content;
}


class OnAPluggedVolume : public OnARunningMachine {
protected:
    // Plugs the image and gives the root of the one volume it brings.
    std::string plug(const std::filesystem::path &path, bool removable)
    {
        auto number = kernel().attach_disk(path.string(), {.removable = removable});
        EXPECT_TRUE(number.ok());
        disk = number.ok() ? number.value() : 0;
        auto drives = kernel().list_drives();
        std::erase_if(drives, [](const host::DriveLetter &drive) { return drive.letter == u'C'; });
        EXPECT_EQ(drives.size(), 1u);
        if (drives.size() != 1)
            return "?:\\";
        return {static_cast<char>(drives[0].letter), ':', '\\'};
    }
    void unplug() { EXPECT_EQ(kernel().detach_disk(disk, false), STATUS_SUCCESS); }

    ULONG disk = 0;
};

} // namespace machine::testing
