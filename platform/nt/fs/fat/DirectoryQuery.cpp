/*
 * Answers directory listings and volume queries on a mounted FAT volume. A listing reads the
 * directory, keeps the items whose long or short name fits the pattern stored with the open file,
 * and gives the shared packing loop a callback that writes one entry at a time. The pattern and
 * the place reached live in the open file, which is how one request carries on from the last.
 * Volume queries are answered from the geometry, label and free-cluster count the volume holds in
 * memory.
 */
#include "nt/fs/common/DirectoryPacking.h"
#include "nt/fs/common/VolumeInformation.h"
#include "nt/fs/fat/FileTimes.h"
#include "nt/fs/fat/Requests.h"
#include "nt/rtl/Upcase.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::fat {
namespace {

constexpr LONG max_component_length = 255;
// Case is preserved but no case-sensitive search is claimed, in keeping with lookups that ignore
// case.
constexpr ULONG file_system_attributes = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;

// Writes one entry at the given place; its size, or nothing when it does not fit.
std::size_t write_entry(const Volume &volume, const DirectoryItem &item, FILE_INFORMATION_CLASS type, u8 *at,
                        std::size_t room)
{
    auto [entry, size] = common::start_entry(type, item.name(), at, room);
    if (!entry)
        return 0;
    const ShortEntry &e = item.entry;
    // The index is the place of the short entry in the directory: with 32-byte entries, offset 96
    // gives 3.
    entry->FileIndex = item.offset / entry_size;
    entry->CreationTime.QuadPart = filetime_of(e.creation_date, e.creation_time, e.creation_tenths);
    entry->LastWriteTime.QuadPart = filetime_of(e.write_date, e.write_time);
    // FAT keeps no change time, so the last write stands in for it.
    entry->ChangeTime = entry->LastWriteTime;
    // FAT keeps a date but no time of day for the last access.
    entry->LastAccessTime.QuadPart = filetime_of(e.access_date, 0);
    bool directory = item.is_directory();
    entry->EndOfFile.QuadPart = directory ? 0 : e.file_size;
    u64 cluster = volume.geometry.cluster_bytes();
    // Rounds up to whole clusters: 5000 bytes in 4096-byte clusters give 8192, and 0 stays 0. The
    // sum is done in 64 bits, so a size near 4 GiB does not wrap.
    entry->AllocationSize.QuadPart = directory ? 0 : static_cast<LONGLONG>((e.file_size + cluster - 1) / cluster * cluster);
    entry->FileAttributes = attributes_of(e);
    if (type == FileBothDirectoryInformation && !item.long_name.empty()) {
        // The short name is given only when it differs from the name shown.
        auto *both = reinterpret_cast<FILE_BOTH_DIR_INFORMATION *>(at);
        std::u16string short_name = short_name_text(item.short_name());
        std::copy(short_name.begin(), short_name.end(), both->ShortName);
        // The length is in bytes: LONGNA~1.TXT has 12 characters and gives 24.
        both->ShortNameLength = static_cast<CCHAR>(short_name.size() * sizeof(char16_t));
    }
    return size;
}

// The alias is tried as well, so a pattern such as *~1* finds a file by it. Without a long name,
// name() is already the short one and a second test would add nothing.
bool matches(const std::u16string &pattern, const DirectoryItem &item)
{
    return wildcard_match(pattern, item.name()) ||
           (!item.long_name.empty() && wildcard_match(pattern, short_name_text(item.short_name())));
}

} // namespace

NTSTATUS Volume::query_directory(PIRP irp)
{
    Volume &volume = *this;
    auto query = common::take_directory_query(irp, volume.opens, [](const OpenFile &open) { return open.node->is_directory(); });
    if (!query)
        return complete(irp, query.error());
    FILE_INFORMATION_CLASS type = query->type;
    OpenFile &open = *query->open;
    bool first = query->first;
    Node &node = *open.node;
    // The directory is read again for each query, so a listing sees the changes made meanwhile;
    // the place in it is the count of entries already given.
    auto directory = Directory::read(volume, node.is_root ? volume.root_directory() : node.first_cluster());
    if (!directory)
        return complete(irp, directory.error());
    // These point into the directory's items, so the directory must stay alive and unchanged until
    // packing is done.
    std::vector<const DirectoryItem *> listed;
    for (const DirectoryItem &item : directory->items())
        if (matches(open.listing.pattern, item))
            listed.push_back(&item);
    auto packed = common::pack_entries(irp, first, listed.size(), open.listing.next_entry,
                                       [&](std::size_t index, unsigned char *at, std::size_t room) {
                                           return write_entry(volume, *listed[index], type, at, room);
                                       });
    return complete(irp, packed.status, packed.bytes);
}

NTSTATUS Volume::query_volume(PIRP irp)
{
    Volume &volume = *this;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG length = stack->Parameters.QueryVolume.Length;
    const Geometry &g = volume.geometry;
    switch (stack->Parameters.QueryVolume.FsInformationClass) {
    case FileFsVolumeInformation: {
        FILE_FS_VOLUME_INFORMATION info{};
        info.VolumeSerialNumber = g.serial;
        return common::answer_volume_label(irp, length, info, volume.label);
    }
    case FileFsSizeInformation: {
        FILE_FS_SIZE_INFORMATION info{};
        // Both counts are in clusters: 1000 units of 8 sectors of 512 bytes make 4096000 bytes.
        info.TotalAllocationUnits.QuadPart = g.cluster_count;
        info.AvailableAllocationUnits.QuadPart = volume.free_clusters;
        info.SectorsPerAllocationUnit = g.sectors_per_cluster;
        info.BytesPerSector = g.bytes_per_sector;
        return common::answer(irp, length, info);
    }
    case FileFsAttributeInformation: {
        // FAT12 and FAT16 share one name; FAT32 alone has its own.
        std::u16string_view name = g.type == FatType::fat32 ? u"FAT32" : u"FAT";
        return common::answer_file_system(irp, length, file_system_attributes, max_component_length, name);
    }
    default:
        return complete(irp, STATUS_INVALID_PARAMETER);
    }
}

} // namespace nt::fs::fat
