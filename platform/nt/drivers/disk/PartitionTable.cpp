#include "nt/drivers/disk/PartitionTable.h"

#include <ntdddisk.h>

#include <array>
#include <cstring>

namespace nt::drivers::disk {
namespace {

constexpr std::size_t table_offset = 446;
constexpr std::size_t entry_size = 16;
constexpr std::size_t entries_per_table = 4;
constexpr std::size_t signature_offset = 510;
constexpr std::size_t disk_signature_offset = 440;
constexpr UCHAR boot_mark_low = 0x55;
constexpr UCHAR boot_mark_high = 0xAA;
constexpr UCHAR active_flag = 0x80;
constexpr std::size_t max_logical_partitions = 128; // a looping chain ends here
constexpr UCHAR short_jump = 0xEB;
constexpr UCHAR no_operation = 0x90;
constexpr UCHAR near_jump = 0xE9;
constexpr std::size_t bytes_per_sector_offset = 11;
constexpr std::size_t sectors_per_cluster_offset = 13;

struct RawEntry {
    UCHAR boot;
    UCHAR type;
    std::uint32_t first_sector;
    std::uint32_t sectors;
};

std::uint32_t little_endian32(const std::byte *p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::array<RawEntry, entries_per_table> entries_of(std::span<const std::byte, sector_size> sector)
{
    std::array<RawEntry, entries_per_table> entries{};
    for (std::size_t i = 0; i < entries_per_table; ++i) {
        const std::byte *p = sector.data() + table_offset + i * entry_size;
        entries[i] = {static_cast<UCHAR>(p[0]), static_cast<UCHAR>(p[4]), little_endian32(p + 8),
                      little_endian32(p + 12)};
    }
    return entries;
}

bool has_boot_mark(std::span<const std::byte, sector_size> sector)
{
    return static_cast<UCHAR>(sector[signature_offset]) == boot_mark_low &&
           static_cast<UCHAR>(sector[signature_offset + 1]) == boot_mark_high;
}

// A file system's boot sector also ends in the boot mark. It starts with a jump over its BIOS
// parameter block, whose sector size and cluster size an MBR's boot code never spells out; such
// a disk holds one volume and no table.
bool is_volume_boot_sector(std::span<const std::byte, sector_size> sector)
{
    const auto byte = [&](std::size_t at) { return static_cast<UCHAR>(sector[at]); };
    const bool jumps = (byte(0) == short_jump && byte(2) == no_operation) || byte(0) == near_jump;
    const unsigned bytes_per_sector = byte(bytes_per_sector_offset) | byte(bytes_per_sector_offset + 1) << 8;
    const unsigned sectors_per_cluster = byte(sectors_per_cluster_offset);
    const bool sector_size_ok = bytes_per_sector >= 512 && bytes_per_sector <= 4096 &&
                                (bytes_per_sector & (bytes_per_sector - 1)) == 0;
    const bool cluster_ok = sectors_per_cluster != 0 && (sectors_per_cluster & (sectors_per_cluster - 1)) == 0;
    return jumps && sector_size_ok && cluster_ok;
}

// A table whose entries claim impossible boot flags or lie outside the disk is boot code, not a table.
bool plausible(const std::array<RawEntry, entries_per_table> &entries, std::uint64_t base, std::uint64_t disk_size)
{
    for (const RawEntry &e : entries) {
        if (e.boot != 0 && e.boot != active_flag)
            return false;
        // A link to the next extended record counts from the extended partition, not from here.
        if (e.type == PARTITION_ENTRY_UNUSED || IsContainerPartition(e.type))
            continue;
        std::uint64_t end = base + (static_cast<std::uint64_t>(e.first_sector) + e.sectors) * sector_size;
        if (e.sectors == 0 || e.first_sector == 0 || end > disk_size)
            return false;
    }
    return true;
}

} // namespace

std::optional<PartitionTable> read_partition_table(std::uint64_t disk_size, SectorReader read, void *context)
{
    std::array<std::byte, sector_size> sector{};
    if (disk_size < sector_size || !read(context, 0, sector) || !has_boot_mark(sector) ||
        is_volume_boot_sector(sector))
        return std::nullopt;
    auto primaries = entries_of(sector);
    if (!plausible(primaries, 0, disk_size))
        return std::nullopt;
    PartitionTable table{little_endian32(sector.data() + disk_signature_offset), {}};
    ULONG number = 1;
    std::uint64_t extended_start = 0;
    for (const RawEntry &e : primaries) {
        if (e.type == PARTITION_ENTRY_UNUSED)
            continue;
        if (IsContainerPartition(e.type)) {
            if (!extended_start)
                extended_start = static_cast<std::uint64_t>(e.first_sector) * sector_size;
            continue;
        }
        table.partitions.push_back({number++, static_cast<std::uint64_t>(e.first_sector) * sector_size,
                                    static_cast<std::uint64_t>(e.sectors) * sector_size, e.type,
                                    e.boot == active_flag, e.first_sector});
    }
    // Each extended boot record holds one logical partition, relative to itself, and a link to the
    // next record, relative to the start of the extended partition.
    std::uint64_t record = extended_start;
    for (std::size_t count = 0; record && count < max_logical_partitions; ++count) {
        if (!read(context, record, sector) || !has_boot_mark(sector))
            break;
        auto entries = entries_of(sector);
        if (!plausible(entries, record, disk_size))
            break;
        std::uint64_t next = 0;
        for (const RawEntry &e : entries) {
            if (e.type == PARTITION_ENTRY_UNUSED)
                continue;
            if (IsContainerPartition(e.type)) {
                if (!next)
                    next = extended_start + static_cast<std::uint64_t>(e.first_sector) * sector_size;
                continue;
            }
            table.partitions.push_back({number++, record + static_cast<std::uint64_t>(e.first_sector) * sector_size,
                                        static_cast<std::uint64_t>(e.sectors) * sector_size, e.type,
                                        e.boot == active_flag, e.first_sector});
        }
        record = next > record ? next : 0;
    }
    return table;
}

} // namespace nt::drivers::disk
