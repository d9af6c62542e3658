#pragma once

#include <ntdef.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nt::drivers::disk {

constexpr ULONG sector_size = 512;

struct PartitionEntry {
    ULONG number; // 1.. in the order the system numbers them: primaries, then logicals
    std::uint64_t offset;
    std::uint64_t length;
    UCHAR type;
    bool boot;
    ULONG hidden_sectors; // sectors in front of the partition, as its table entry counts them
};

struct PartitionTable {
    ULONG signature;
    std::vector<PartitionEntry> partitions; // extended containers themselves are not listed
};

// Reads the sector at a byte offset of the disk; false when it cannot be read.
using SectorReader = bool (*)(void *context, std::uint64_t offset, std::span<std::byte, sector_size> into);

// The MBR and its chain of extended boot records. No table (no boot signature, or entries that
// cannot be one: a boot sector of a file system written to the whole disk) gives nothing.
std::optional<PartitionTable> read_partition_table(std::uint64_t disk_size, SectorReader read, void *context);

} // namespace nt::drivers::disk
