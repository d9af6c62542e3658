/*
 * Turns the first sector of a volume into a Geometry, or refuses it with
 * STATUS_UNRECOGNIZED_VOLUME. The checks build on one another: signature and sizes come first,
 * then the layout computed from them, so nothing is divided by a field that has not been checked.
 * The cluster count decides the FAT type, which must then agree with the form of the boot sector.
 * Only after that are the root cluster, serial number and label position taken from the part that
 * differs between the types.
 */
#include "nt/fs/fat/BootSector.h"

#include <bit>
#include <cstring>

namespace nt::fs::fat {
namespace {

constexpr u8 short_jump = 0xEB;
constexpr u8 near_jump = 0xE9;
constexpr u8 lowest_media_byte = 0xF8;
constexpr u8 floppy_media_byte = 0xF0;
constexpr u32 min_sector_size = 512;
constexpr u32 max_sector_size = 4096;
constexpr u32 max_cluster_bytes = 64 * 1024;
constexpr u32 max_fat12_clusters = 4084; // the cluster count alone decides the FAT type
constexpr u32 max_fat16_clusters = 65524;
// Numbering starts at 2, so this many clusters end at 0x0FFFFFF6, just below the FAT32 mark for a
// bad cluster.
constexpr u32 max_fat32_clusters = 0x0FFFFFF5;
constexpr u32 max_fat_copies = 2;

Failure unrecognized()
{
    return fail(STATUS_UNRECOGNIZED_VOLUME);
}

// Copying avoids any demand on the sector's alignment. The caller must have checked that the span
// is at least as long as the record.
template <class Record>
Record record_of(std::span<const u8> sector)
{
    Record record;
    std::memcpy(&record, sector.data(), sizeof record);
    return record;
}

// The table has two entries before the first data cluster. A FAT12 entry takes a byte and a half,
// rounded up: 340 clusters need 342 entries, which is 513 bytes and so a second 512-byte sector.
u64 fat_bytes_needed(FatType type, u32 cluster_count)
{
    u64 entries = static_cast<u64>(cluster_count) + first_data_cluster;
    switch (type) {
    case FatType::fat12:
        return (entries * 3 + 1) / 2;
    case FatType::fat16:
        return entries * 2;
    case FatType::fat32:
        return entries * 4;
    }
    return 0;
}

} // namespace

Result<Geometry> read_boot_sector(std::span<const u8> sector, u32 device_sector_size, u64 device_sectors)
{
    if (sector.size() < min_sector_size || sector[boot_signature_offset] != boot_signature_low ||
        sector[boot_signature_offset + 1] != boot_signature_high)
        return unrecognized();
    auto bpb = record_of<BiosParameterBlock>(sector);
    if (bpb.jump[0] != short_jump && bpb.jump[0] != near_jump)
        return unrecognized();
    u32 sector_bytes = bpb.bytes_per_sector;
    if (sector_bytes < min_sector_size || sector_bytes > max_sector_size || !std::has_single_bit(sector_bytes) ||
        sector_bytes != device_sector_size)
        return unrecognized();
    // A power of two that is not zero keeps the later division valid. With 512-byte sectors, 128
    // per cluster is exactly the 64 KiB limit.
    if (bpb.sectors_per_cluster == 0 || !std::has_single_bit(static_cast<u32>(bpb.sectors_per_cluster)) ||
        sector_bytes * bpb.sectors_per_cluster > max_cluster_bytes)
        return unrecognized();
    if (bpb.reserved_sectors == 0 || bpb.fat_count == 0 || bpb.fat_count > max_fat_copies)
        return unrecognized();
    if (bpb.media != floppy_media_byte && bpb.media < lowest_media_byte)
        return unrecognized();

    Geometry g{};
    g.bytes_per_sector = sector_bytes;
    g.sectors_per_cluster = bpb.sectors_per_cluster;
    g.reserved_sectors = bpb.reserved_sectors;
    g.fat_count = bpb.fat_count;
    // The 16-bit count wins when it is set; zero there means the count is in the 32-bit field.
    g.total_sectors = bpb.total_sectors_16 ? bpb.total_sectors_16 : bpb.total_sectors_32;
    if (g.total_sectors == 0 || g.total_sectors > device_sectors)
        return unrecognized();
    // A zero 16-bit FAT size marks the FAT32 form of the boot sector. It is only a claim until the
    // cluster count confirms it below.
    bool fat32_layout = bpb.fat_size_16 == 0;
    auto fat32 = record_of<Fat32BootSector>(sector);
    g.fat_sectors = fat32_layout ? fat32.fat32.fat_size_32 : bpb.fat_size_16;
    if (g.fat_sectors == 0)
        return unrecognized();
    g.root_entries = bpb.root_entry_count;
    g.root_sectors = static_cast<u32>((static_cast<u64>(g.root_entries) * entry_size + sector_bytes - 1) / sector_bytes);
    // The sum is taken in 64 bits so that a huge FAT size cannot wrap and pass. Once it is below
    // total_sectors, the 32-bit sums that follow cannot overflow.
    u64 first_data = g.reserved_sectors + static_cast<u64>(g.fat_count) * g.fat_sectors + g.root_sectors;
    if (first_data >= g.total_sectors)
        return unrecognized();
    g.root_first_sector = g.reserved_sectors + g.fat_count * g.fat_sectors;
    g.first_data_sector = static_cast<u32>(first_data);
    // Sectors left over at the end that do not fill a cluster are dropped.
    g.cluster_count = (g.total_sectors - g.first_data_sector) / g.sectors_per_cluster;
    if (g.cluster_count == 0)
        return unrecognized();
    // 4084 clusters are still FAT12 and 4085 are FAT16; 65524 are still FAT16 and 65525 are FAT32.
    g.type = g.cluster_count <= max_fat12_clusters   ? FatType::fat12
             : g.cluster_count <= max_fat16_clusters ? FatType::fat16
                                                     : FatType::fat32;
    if ((g.type == FatType::fat32) != fat32_layout)
        return unrecognized();
    // This ensures that the entry of any data cluster lies inside one copy of the FAT.
    if (fat_bytes_needed(g.type, g.cluster_count) > static_cast<u64>(g.fat_sectors) * sector_bytes)
        return unrecognized();

    ExtendedBootRecord extended{};
    if (g.type == FatType::fat32) {
        if (g.root_entries != 0 || fat32.fat32.version != 0 || g.cluster_count > max_fat32_clusters)
            return unrecognized();
        g.root_cluster = fat32.fat32.root_cluster & fat32_cluster_mask;
        if (!g.is_data_cluster(g.root_cluster))
            return unrecognized();
        u32 info = fat32.fat32.fs_info_sector;
        // An info sector outside the reserved area is treated as absent, and the volume is still
        // accepted.
        g.fs_info_sector = info != 0 && info < g.reserved_sectors ? info : 0;
        extended = fat32.extended;
        g.label_offset = offsetof(Fat32BootSector, extended.volume_label);
    } else {
        if (g.root_entries == 0)
            return unrecognized();
        extended = record_of<Fat16BootSector>(sector).extended;
        g.label_offset = offsetof(Fat16BootSector, extended.volume_label);
    }
    // Both signatures vouch for the serial number, but only the newer one for a label field. With
    // neither, the serial stays 0.
    if (extended.boot_signature == extended_boot_signature || extended.boot_signature == extended_boot_signature_old)
        g.serial = extended.volume_serial;
    if (extended.boot_signature != extended_boot_signature)
        g.label_offset = 0;
    return g;
}

} // namespace nt::fs::fat
