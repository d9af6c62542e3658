// A disk image whose master boot record lists one primary partition from sector 2048, with
// whatever the test puts at the partition's start; the rest of the disk reads as zeros.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace machine::testing {

inline constexpr std::uint32_t one_partition_first_sector = 2048;
inline constexpr unsigned char fat16_partition_type = 0x06; // any FAT by LBA: a type that gets a letter

// A disk of `disk_bytes` with one partition of `type` and `sectors` sectors holding the
// `content_bytes` bytes at `contents` from its first sector on.
inline void write_one_partition_disk(const std::filesystem::path &path, std::uint64_t disk_bytes, std::uint32_t sectors,
                                     unsigned char type, const void *contents = nullptr, std::size_t content_bytes = 0)
{
    constexpr std::size_t sector = 512;
    std::vector<unsigned char> mbr(sector, 0);
    unsigned char *entry = mbr.data() + 446;
    entry[4] = type;
    std::memcpy(entry + 8, &one_partition_first_sector, 4);
    std::memcpy(entry + 12, &sectors, 4);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(mbr.data()), static_cast<std::streamsize>(mbr.size()));
    if (content_bytes != 0) {
        out.seekp(static_cast<std::streamoff>(one_partition_first_sector * sector));
        out.write(static_cast<const char *>(contents), static_cast<std::streamsize>(content_bytes));
    }
    out.close();
    std::filesystem::resize_file(path, disk_bytes);
}

} // namespace machine::testing
