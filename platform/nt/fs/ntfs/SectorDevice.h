#pragma once

#include "nt/fs/ntfs/Library.h"

#include <cstdint>
#include <vector>

struct ntfs_device_operations;

namespace nt::fs::ntfs::lib {

// What libntfs-3g's device of one volume holds: the sectors below, the position its read and
// write calls move from, and a sector for the requests that begin or end inside one.
struct SectorChannel {
    BlockDevice &device;
    std::int64_t position = 0;
    std::vector<std::uint8_t> sector;
};

// The device-operations table through which libntfs-3g reads and writes a volume of the kernel:
// its d_private is a SectorChannel.
ntfs_device_operations &sector_operations();

} // namespace nt::fs::ntfs::lib
