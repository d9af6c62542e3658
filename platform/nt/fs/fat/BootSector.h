#pragma once

#include "nt/Result.h"
#include "nt/fs/fat/Layout.h"

#include <span>
#include <string>

namespace nt::fs::fat {

enum class FatType { fat12, fat16, fat32 };

// Where everything of a volume lies, from its boot sector, in sectors from the volume's start.
struct Geometry {
    FatType type;
    u32 bytes_per_sector;
    u32 sectors_per_cluster;
    u32 reserved_sectors;
    u32 fat_count;
    u32 fat_sectors;        // of one copy
    u32 root_entries;       // of the fixed root directory of FAT12/16
    u32 root_first_sector;  // of the fixed root directory of FAT12/16
    u32 root_sectors;
    u32 root_cluster;       // FAT32's root directory
    u32 first_data_sector;
    u32 total_sectors;
    u32 cluster_count;      // clusters 2 .. cluster_count + 1 hold data
    u32 fs_info_sector;     // 0 for none
    u32 serial;
    u32 label_offset;       // of the boot sector's label field; 0 for none

    u32 cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
    u64 sector_of_cluster(u32 cluster) const
    {
        return first_data_sector + static_cast<u64>(cluster - first_data_cluster) * sectors_per_cluster;
    }
    bool is_data_cluster(u32 cluster) const
    {
        return cluster >= first_data_cluster && cluster < cluster_count + first_data_cluster;
    }
};

// The volume's geometry when the sector is a FAT boot sector that fits the device; otherwise
// STATUS_UNRECOGNIZED_VOLUME, so that another file system may take the volume.
Result<Geometry> read_boot_sector(std::span<const u8> sector, u32 device_sector_size, u64 device_sectors);

} // namespace nt::fs::fat
