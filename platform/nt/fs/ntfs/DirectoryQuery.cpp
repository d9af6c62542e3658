#include "nt/fs/common/DirectoryPacking.h"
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
    std::size_t name_offset = type == FileBothDirectoryInformation ? offsetof(FILE_BOTH_DIR_INFORMATION, FileName)
                                                                   : offsetof(FILE_DIRECTORY_INFORMATION, FileName);
    ULONG name_length = static_cast<ULONG>(item.name.size() * sizeof(char16_t));
    std::size_t size = name_offset + name_length;
    if (size > room)
        return 0;
    std::memset(at, 0, name_offset);
    std::memcpy(at + name_offset, item.name.data(), name_length);
    // Both records begin alike, up to the name's length.
    auto *entry = reinterpret_cast<FILE_DIRECTORY_INFORMATION *>(at);
    const lib::FileInfo &info = item.info;
    entry->FileIndex = static_cast<ULONG>(info.id & lib::record_number_mask);
    entry->CreationTime.QuadPart = info.times.creation;
    entry->LastWriteTime.QuadPart = info.times.last_write;
    entry->ChangeTime.QuadPart = info.times.change;
    entry->LastAccessTime.QuadPart = info.times.last_access;
    entry->EndOfFile.QuadPart = static_cast<LONGLONG>(info.size);
    entry->AllocationSize.QuadPart = static_cast<LONGLONG>(info.allocated);
    entry->FileAttributes = attributes_of(info);
    entry->FileNameLength = name_length;
    if (type == FileBothDirectoryInformation && !item.short_name.empty()) {
        auto *both = reinterpret_cast<FILE_BOTH_DIR_INFORMATION *>(at);
        std::size_t characters = std::min(item.short_name.size(), sizeof both->ShortName / sizeof both->ShortName[0]);
        std::copy_n(item.short_name.begin(), characters, both->ShortName);
        both->ShortNameLength = static_cast<CCHAR>(characters * sizeof(char16_t));
    }
    return size;
}

template <class Record>
NTSTATUS answer_volume(PIRP irp, ULONG length, Record record, std::u16string_view text, std::size_t text_offset)
{
    if (length < text_offset)
        return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
    std::size_t whole = text_offset + text.size() * sizeof(char16_t);
    std::size_t bytes = std::min<std::size_t>(length, whole);
    std::vector<u8> answer(std::max(whole, sizeof record));
    std::memcpy(answer.data(), &record, sizeof record);
    std::memcpy(answer.data() + text_offset, text.data(), text.size() * sizeof(char16_t));
    std::memcpy(irp->AssociatedIrp.SystemBuffer, answer.data(), bytes);
    return complete(irp, bytes < whole ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS, bytes);
}

bool matches(const std::u16string &pattern, const lib::Listed &item)
{
    return fat::wildcard_match(pattern, item.name) ||
           (!item.short_name.empty() && fat::wildcard_match(pattern, item.short_name));
}

} // namespace

NTSTATUS Volume::query_directory(PIRP irp)
{
    Volume &volume = *this;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MinorFunction != IRP_MN_QUERY_DIRECTORY)
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    FILE_INFORMATION_CLASS type = stack->Parameters.QueryDirectory.FileInformationClass;
    if (type != FileDirectoryInformation && type != FileBothDirectoryInformation)
        return complete(irp, STATUS_INVALID_INFO_CLASS);
    auto found = volume.opens.find(stack->FileObject);
    if (found == volume.opens.end() || !found->second->node || !found->second->node->directory ||
        !found->second->node->stream.empty())
        return complete(irp, STATUS_INVALID_PARAMETER);
    OpenFile &open = *found->second;
    bool first = !open.listing_started || (stack->Flags & SL_RESTART_SCAN);
    if (!open.listing_started) {
        // The pattern of the first query holds for the handle's whole listing.
        PUNICODE_STRING pattern = stack->Parameters.QueryDirectory.FileName;
        open.pattern = pattern && pattern->Length ? std::u16string(rtl::view_of(*pattern)) : u"*";
    }
    if (first)
        open.next_entry = 0;
    open.listing_started = true;
    // The directory is listed again for each query, so a listing sees the changes made meanwhile;
    // the place in it is the count of entries already given.
    auto items = volume.ntfs->list(open.node->id);
    if (!items)
        return complete(irp, status_of(items.error()));
    std::vector<const lib::Listed *> listed;
    for (const lib::Listed &item : *items)
        if (matches(open.pattern, item))
            listed.push_back(&item);
    auto packed = common::pack_entries(irp, first, listed.size(), open.next_entry,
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
        info.VolumeLabelLength = static_cast<ULONG>(volume.label.size() * sizeof(char16_t));
        return answer_volume(irp, length, info, volume.label, offsetof(FILE_FS_VOLUME_INFORMATION, VolumeLabel));
    }
    case FileFsSizeInformation: {
        auto space = volume.ntfs->space();
        if (!space)
            return complete(irp, status_of(space.error()));
        FILE_FS_SIZE_INFORMATION info{};
        info.TotalAllocationUnits.QuadPart = static_cast<LONGLONG>(space->total_clusters);
        info.AvailableAllocationUnits.QuadPart = static_cast<LONGLONG>(space->free_clusters);
        info.SectorsPerAllocationUnit = space->cluster_size / space->sector_size;
        info.BytesPerSector = space->sector_size;
        if (length < sizeof info)
            return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
        std::memcpy(irp->AssociatedIrp.SystemBuffer, &info, sizeof info);
        return complete(irp, STATUS_SUCCESS, sizeof info);
    }
    case FileFsAttributeInformation: {
        FILE_FS_ATTRIBUTE_INFORMATION info{};
        info.FileSystemAttributes = file_system_attributes;
        info.MaximumComponentNameLength = max_component_length;
        info.FileSystemNameLength = static_cast<ULONG>(file_system_name.size() * sizeof(char16_t));
        return answer_volume(irp, length, info, file_system_name, offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName));
    }
    default:
        return complete(irp, STATUS_INVALID_PARAMETER);
    }
}

} // namespace nt::fs::ntfs
