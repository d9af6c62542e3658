/*
 * Answers directory listings and volume information queries for an NTFS volume. For a listing,
 * shared code takes the request apart, the directory's items are filtered by the pattern kept with
 * the open file, and those left are packed into the caller's buffer from where the last query
 * stopped. Volume queries fill a structure from the volume's state and hand it to shared code for
 * the answer.
 */
#include "nt/fs/common/DirectoryPacking.h"
#include "nt/fs/common/VolumeInformation.h"
#include "nt/fs/fat/Names.h"
#include "nt/fs/ntfs/Volume.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::ntfs {
namespace {

constexpr LONG max_component_length = 255;
constexpr ULONG file_system_attributes =
    FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_NAMED_STREAMS;
constexpr std::u16string_view file_system_name = u"NTFS";

// Writes one entry at the given place; its size, or nothing when it does not fit.
std::size_t write_entry(const lib::Listed &item, FILE_INFORMATION_CLASS type, u8 *at, std::size_t room)
{
    auto [entry, size] = common::start_entry(type, item.name, at, room);
    if (!entry)
        return 0;
    const lib::FileInfo &info = item.info;
    // The index is the record number alone: the mask drops the rest of the id, and the cast keeps
    // the low 32 bits, all the field can hold.
    entry->FileIndex = static_cast<ULONG>(info.id & lib::record_number_mask);
    entry->CreationTime.QuadPart = info.times.creation;
    entry->LastWriteTime.QuadPart = info.times.last_write;
    entry->ChangeTime.QuadPart = info.times.change;
    entry->LastAccessTime.QuadPart = info.times.last_access;
    entry->EndOfFile.QuadPart = static_cast<LONGLONG>(info.size);
    entry->AllocationSize.QuadPart = static_cast<LONGLONG>(info.allocated);
    entry->FileAttributes = attributes_of(info);
    // The short name lies beyond the fields the listing classes have in common, so the entry is
    // seen as its full type only once the class is known.
    if (type == FileBothDirectoryInformation && !item.short_name.empty()) {
        auto *both = reinterpret_cast<FILE_BOTH_DIR_INFORMATION *>(at);
        // The field holds 12 characters, enough for an 8.3 name such as "PROGRA~1.TXT"; the length
        // beside it is in bytes, 24 for that name.
        std::size_t characters = std::min(item.short_name.size(), sizeof both->ShortName / sizeof both->ShortName[0]);
        std::copy_n(item.short_name.begin(), characters, both->ShortName);
        both->ShortNameLength = static_cast<CCHAR>(characters * sizeof(char16_t));
    }
    return size;
}

// Either name may match, so a program that asks for "PROGRA~1" finds the entry that has it as its
// short name. An entry without a short name is not tried against an empty one, which "*" would
// match.
bool matches(const std::u16string &pattern, const lib::Listed &item)
{
    return fat::wildcard_match(pattern, item.name) ||
           (!item.short_name.empty() && fat::wildcard_match(pattern, item.short_name));
}

} // namespace

NTSTATUS Volume::query_directory(PIRP irp)
{
    Volume &volume = *this;
    // A named stream of a directory is data and cannot be listed, hence the test for an empty
    // stream name.
    auto query = common::take_directory_query(irp, volume.opens, [](const OpenFile &open) { return open.node->directory && open.node->stream.empty(); });
    if (!query)
        return complete(irp, query.error());
    FILE_INFORMATION_CLASS type = query->type;
    OpenFile &open = *query->open;
    bool first = query->first;
    // The directory is listed again for each query, so a listing sees the changes made meanwhile;
    // the place in it is the count of entries already given.
    auto items = volume.ntfs->list(open.node->id);
    if (!items)
        return complete(irp, status_of(items.error()));
    // These point into items, which must stay alive and unchanged until the packing is done.
    std::vector<const lib::Listed *> listed;
    for (const lib::Listed &item : *items)
        if (matches(open.listing.pattern, item))
            listed.push_back(&item);
    // The place counts matching entries, not all items: if 10 match and 4 were given, the next
    // query goes on at index 4 of the filtered list.
    auto packed = common::pack_entries(irp, first, listed.size(), open.listing.next_entry,
                                       [&](std::size_t index, unsigned char *at, std::size_t room) {
                                           return write_entry(*listed[index], type, at, room);
                                       });
    return complete(irp, packed.status, packed.bytes);
}

NTSTATUS Volume::query_volume(PIRP irp)
{
    Volume &volume = *this;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG length = stack->Parameters.QueryVolume.Length;
    switch (stack->Parameters.QueryVolume.FsInformationClass) {
    case FileFsVolumeInformation: {
        FILE_FS_VOLUME_INFORMATION info{};
        info.VolumeSerialNumber = volume.serial;
        return common::answer_volume_label(irp, length, info, volume.label);
    }
    case FileFsSizeInformation: {
        auto space = volume.ntfs->space();
        if (!space)
            return complete(irp, status_of(space.error()));
        FILE_FS_SIZE_INFORMATION info{};
        info.TotalAllocationUnits.QuadPart = static_cast<LONGLONG>(space->total_clusters);
        info.AvailableAllocationUnits.QuadPart = static_cast<LONGLONG>(space->free_clusters);
        // Sizes are told in clusters: with 4096-byte clusters and 512-byte sectors a unit is 8
        // sectors, and a caller multiplies units, sectors and bytes to get the space.
        info.SectorsPerAllocationUnit = space->cluster_size / space->sector_size;
        info.BytesPerSector = space->sector_size;
        return common::answer(irp, length, info);
    }
    case FileFsAttributeInformation:
        return common::answer_file_system(irp, length, file_system_attributes, max_component_length, file_system_name);
    default:
        return complete(irp, STATUS_INVALID_PARAMETER);
    }
}

} // namespace nt::fs::ntfs
