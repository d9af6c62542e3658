/*
 * Derives the cylinder, head and sector figures a disk reports from nothing but its image size.
 * Floppy sizes are looked up in a table of formats and must match exactly; hard disks get one of
 * two fixed translations, with the cylinder count worked out by division.
 */
#include "nt/drivers/disk/DiskGeometry.h"

#include "nt/drivers/disk/PartitionTable.h"

#include <array>

namespace nt::drivers::disk {
namespace {

struct FloppyFormat {
    MEDIA_TYPE media;
    ULONG cylinders;
    ULONG heads;
    ULONG sectors_per_track;
};

constexpr std::array<FloppyFormat, 6> floppy_formats{{
    {F5_360_512, 40, 2, 9},
    {F3_720_512, 80, 2, 9},
    {F5_1Pt2_512, 80, 2, 15},
    {F3_1Pt44_512, 80, 2, 18},
    {F3_20Pt8_512, 80, 2, 21},
    {F3_2Pt88_512, 80, 2, 36},
}};

constexpr std::uint64_t small_disk_limit = 1ull << 30;
constexpr ULONG small_heads = 64;
constexpr ULONG small_sectors_per_track = 32;
constexpr ULONG large_heads = 255;
constexpr ULONG large_sectors_per_track = 63;

} // namespace

std::optional<DISK_GEOMETRY> floppy_geometry(std::uint64_t size)
{
    for (const FloppyFormat &f : floppy_formats) {
        // The product is the format's full capacity: 80 * 2 * 18 * 512 = 1474560 bytes for the
        // 1.44 MB disk. The six capacities differ, so table order does not matter.
        if (static_cast<std::uint64_t>(f.cylinders) * f.heads * f.sectors_per_track * sector_size == size) {
            DISK_GEOMETRY geometry{};
            geometry.Cylinders.QuadPart = f.cylinders;
            geometry.MediaType = f.media;
            geometry.TracksPerCylinder = f.heads;
            geometry.SectorsPerTrack = f.sectors_per_track;
            geometry.BytesPerSector = sector_size;
            return geometry;
        }
    }
    return std::nullopt;
}

DISK_GEOMETRY hard_disk_geometry(std::uint64_t size, bool removable)
{
    // Exactly 1 GiB still counts as small and gives 1024 cylinders.
    bool small = size <= small_disk_limit;
    DISK_GEOMETRY geometry{};
    geometry.TracksPerCylinder = small ? small_heads : large_heads;
    geometry.SectorsPerTrack = small ? small_sectors_per_track : large_sectors_per_track;
    geometry.BytesPerSector = sector_size;
    geometry.MediaType = removable ? RemovableMedia : FixedMedia;
    std::uint64_t cylinder_bytes =
        static_cast<std::uint64_t>(geometry.TracksPerCylinder) * geometry.SectorsPerTrack * sector_size;
    // Division drops the partial cylinder: 2 GiB over 8225280 bytes (255 * 63 * 512) gives 261.
    geometry.Cylinders.QuadPart = static_cast<LONGLONG>(size / cylinder_bytes);
    return geometry;
}

} // namespace nt::drivers::disk
