// FAT volumes made by mkfs.fat, plugged into a test kernel as a partition of a disk image, and
// the outside tools (fsck.fat, mtools) the FAT tests judge them with.
#pragma once

#include "../../common/tests/PartitionVolumeFixture.h"
#include "../../common/tests/VolumeCalls.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace nt::test {

// The disk signature of the FAT tests' images: "FAT".
inline constexpr std::uint32_t fat_disk_signature = 0x464154;

struct FatKind {
    const char *name;
    int bits;
    unsigned megabytes;
    UCHAR partition_type;
    const char16_t *file_system;
};

inline const FatKind kinds[] = {
    {"Fat12", 12, 16, PARTITION_FAT_12, u"FAT"},
    {"Fat16", 16, 32, PARTITION_FAT_16, u"FAT"},
    {"Fat32", 32, 64, PARTITION_FAT32, u"FAT32"},
};

// An ASCII name for messages and for comparing with the tools' output.
inline std::string narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

inline std::string mtools(const std::string &tool, const fs::path &volume, const std::string &arguments)
{
    return shell("MTOOLS_SKIP_CHECK=1 " + tool + " -i '" + volume.string() + "' " + arguments);
}

// A disk of one partition at 1 MiB holding the FAT volume file.
inline void disk_of_volume(const fs::path &volume, const fs::path &image, UCHAR type)
{
    disk_of_volume(volume, image, type, fat_disk_signature);
}

// A folder's names without "." and "..", which FAT keeps in every folder but the root.
inline Result<std::vector<Listed>> list_children(HANDLE directory)
{
    auto names = list(directory);
    if (names.ok())
        std::erase_if(*names, [](const Listed &item) { return item.name == u"." || item.name == u".."; });
    return names;
}

// One entry of a FAT12/16 root directory as it lies in the volume file.
struct RawEntry {
    std::string name; // the eleven bytes of the short name
    unsigned char attributes;
    unsigned char case_flags;
    bool long_name; // long-name entries lie right before it
};

// The root directory's short entries in order, deleted ones left out; FAT32's root lies elsewhere.
inline std::vector<RawEntry> raw_root_entries(const fs::path &volume)
{
    constexpr unsigned char long_name_attributes = 0x0F;
    constexpr unsigned char deleted_mark = 0xE5;
    auto bytes = bytes_of(volume);
    auto u16_at = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    std::size_t sector = u16_at(11);
    std::size_t root_at = (u16_at(14) + static_cast<std::size_t>(static_cast<unsigned char>(bytes[16])) * u16_at(22)) * sector;
    std::vector<RawEntry> entries;
    bool after_long_name = false;
    for (std::size_t at = root_at; at < root_at + u16_at(17) * 32 && bytes[at] != 0; at += 32) {
        auto attributes = static_cast<unsigned char>(bytes[at + 11]);
        bool deleted = static_cast<unsigned char>(bytes[at]) == deleted_mark;
        if (!deleted && attributes == long_name_attributes) {
            after_long_name = true;
            continue;
        }
        if (!deleted)
            entries.push_back({std::string(&bytes[at], 11), attributes, static_cast<unsigned char>(bytes[at + 12]),
                               after_long_name});
        after_long_name = false;
    }
    return entries;
}

// A kernel with a FAT volume made by mkfs.fat, as a partition of a disk image.
class FatVolumeTest : public PartitionVolumeTest {
protected:
    // mkfs.fat's options, and the volume's size in KiB.
    void make_volume(const std::string &options, unsigned kilobytes)
    {
        int status = 0;
        std::string out =
            shell("mkfs.fat " + options + " -C '" + volume.string() + "' " + std::to_string(kilobytes), &status);
        ASSERT_EQ(status, 0) << out;
    }
    void make_volume(const FatKind &kind)
    {
        make_volume("-F " + std::to_string(kind.bits) + " -n " + volume_label + " -i 1234ABCD", kind.megabytes * 1024);
    }
    void plug_volume(UCHAR partition_type) { plug_partition(partition_type, fat_disk_signature); }
    void plug_volume(const FatKind &kind) { plug_volume(kind.partition_type); }
    std::string fsck()
    {
        int status = 0;
        std::string out = shell("fsck.fat -n '" + volume.string() + "'", &status);
        return status == 0 ? std::string() : out;
    }
};

// The same, once for each kind of FAT.
class FatVolume : public FatVolumeTest, public ::testing::WithParamInterface<FatKind> {};

} // namespace nt::test
