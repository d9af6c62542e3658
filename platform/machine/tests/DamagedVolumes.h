// Volumes with the damage a checker repairs, made on partitioned images offline, and the
// offline checkers' verdict on an unplugged image.
#pragma once

#include "VolumeImages.h"

namespace machine::testing {

// The exit status of `command` run on an image, the image's path appended piece by piece (GCC
// 12's Release build misreads "literal" + a temporary string).
inline int status_on_image(const char *command, const std::filesystem::path &image)
{
    std::string line = command;
    line += ' ';
    line += image.string();
    return run(tool(line)).exit_code;
}

inline std::uint16_t word_at(const std::vector<unsigned char> &bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t dword_at(const std::vector<unsigned char> &bytes, std::size_t at)
{
    return word_at(bytes, at) | static_cast<std::uint32_t>(word_at(bytes, at + 2)) << 16;
}

inline constexpr std::uint64_t partition_offset = std::uint64_t{partition_first_sector} * sector_bytes;

inline std::vector<unsigned char> read_at(const std::filesystem::path &disk, std::uint64_t offset, std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    std::ifstream in(disk, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(length));
    return bytes;
}

inline void write_at(const std::filesystem::path &disk, std::uint64_t offset, const std::vector<unsigned char> &bytes)
{
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Clusters 100 to 102 chained and ended in every FAT copy, though no directory entry owns them:
// the lost chain fsck.fat reclaims.
inline void write_lost_chain(const std::filesystem::path &disk, bool fat32)
{
    std::vector<unsigned char> boot = read_at(disk, partition_offset, sector_bytes);
    std::uint32_t bytes_per_sector = word_at(boot, 11);
    std::uint32_t reserved = word_at(boot, 14);
    std::uint32_t fats = boot[16];
    std::uint32_t fat_sectors = fat32 ? dword_at(boot, 36) : word_at(boot, 22);
    std::uint32_t entry_bytes = fat32 ? 4 : 2;
    std::vector<unsigned char> chain;
    for (std::uint32_t next : {101u, 102u, fat32 ? 0x0FFFFFFFu : 0xFFFFu})
        for (std::uint32_t i = 0; i < entry_bytes; ++i)
            chain.push_back(static_cast<unsigned char>(next >> (8 * i)));
    for (std::uint32_t copy = 0; copy < fats; ++copy) {
        std::uint64_t fat = partition_offset + std::uint64_t{reserved + copy * fat_sectors} * bytes_per_sector;
        write_at(disk, fat + 100 * entry_bytes, chain);
    }
}

inline int fsck_fat_of(const std::filesystem::path &disk)
{
    std::filesystem::path volume = extract_partition(disk);
    int status = status_on_image("fsck.fat -n", volume);
    std::filesystem::remove(volume);
    return status;
}

// An NTFS partition made by mkntfs, laid into a partitioned image.
inline void write_ntfs_partition_image(const std::filesystem::path &disk)
{
    write_partitioned_image(disk);
    std::filesystem::path volume = extract_partition(disk);
    ASSERT_EQ(status_on_image("mkntfs -F -q -Q -s 512 -p 2048 -H 255 -S 63", volume), 0);
    std::ifstream in(volume, std::ios::binary);
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(partition_offset));
    out << in.rdbuf();
    in.close();
    std::filesystem::remove(volume);
}

// Where, from the volume's start, the mirror's copy of MFT record `record` has `field`.
inline std::uint64_t mft_mirror_offset(const std::filesystem::path &disk, std::uint32_t record, std::size_t field)
{
    std::vector<unsigned char> boot = read_at(disk, partition_offset, sector_bytes);
    std::uint64_t cluster_bytes = std::uint64_t{word_at(boot, 11)} * boot[13];
    std::uint64_t mirror_cluster = dword_at(boot, 0x38) | std::uint64_t{dword_at(boot, 0x3C)} << 32;
    constexpr std::uint64_t record_bytes = 1024;
    return mirror_cluster * cluster_bytes + record * record_bytes + field;
}

// The mirror's copy of MFT record `record` made to differ from the MFT: in its sequence number,
// which ntfsfix restores from the MFT, or in its FILE signature, which leaves nothing to restore.
inline void damage_mft_mirror(const std::filesystem::path &disk, std::uint32_t record, std::size_t field)
{
    std::uint64_t at = partition_offset + mft_mirror_offset(disk, record, field);
    std::vector<unsigned char> byte = read_at(disk, at, 1);
    byte[0] ^= 0x55;
    write_at(disk, at, byte);
}

inline int ntfsfix_of(const std::filesystem::path &disk)
{
    std::filesystem::path volume = extract_partition(disk);
    int status = status_on_image("ntfsfix -n", volume);
    std::filesystem::remove(volume);
    return status;
}

} // namespace machine::testing
