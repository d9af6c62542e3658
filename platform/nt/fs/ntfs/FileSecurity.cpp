// What NTFS keeps of a file beside its data: its security descriptor and its named streams.
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/ntfs/Volume.h"

#include <cstring>

namespace nt::fs::ntfs {
namespace {

constexpr std::u16string_view stream_name_prefix = u":";
constexpr std::u16string_view data_stream_suffix = u":$DATA";
constexpr ULONG stream_record_alignment = 8;

Result<lib::FileId> file_of(Volume &volume, PFILE_OBJECT file)
{
    auto found = common::opened(volume.opens, file);
    if (!found.node)
        return fail(STATUS_INVALID_PARAMETER);
    return found.node->id;
}

// ":name:$DATA", and "::$DATA" for the unnamed stream, as Windows lists them.
std::u16string listed_name(const lib::StreamEntry &stream)
{
    std::u16string name(stream_name_prefix);
    name += stream.name;
    name += data_stream_suffix;
    return name;
}

ULONG aligned(ULONG length)
{
    return (length + stream_record_alignment - 1) & ~(stream_record_alignment - 1);
}

} // namespace

Result<std::vector<std::byte>> Volume::stored_security(PFILE_OBJECT file)
{
    auto id = file_of(*this, file);
    if (!id)
        return fail(id.error());
    auto descriptor = ntfs->security(*id);
    if (!descriptor)
        return fail_with(descriptor);
    return std::move(*descriptor);
}

Result<void> Volume::store_security(PFILE_OBJECT file, std::span<const std::byte> descriptor)
{
    auto id = file_of(*this, file);
    if (!id)
        return fail(id.error());
    auto stored = ntfs->set_security(*id, std::vector<std::byte>(descriptor.begin(), descriptor.end()));
    if (!stored)
        return fail_with(stored);
    return {};
}

// The records go one after another, each 8-byte aligned; the last one's next offset is 0. A
// buffer too short for all of them gets the whole records that fit and STATUS_BUFFER_OVERFLOW,
// so that the caller grows it and asks again; one too short for even the first is
// STATUS_BUFFER_TOO_SMALL.
NTSTATUS Volume::query_streams(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    auto id = file_of(*this, stack->FileObject);
    if (!id)
        return complete(irp, id.error());
    auto streams = ntfs->streams(*id);
    if (!streams)
        return complete(irp, status_of(streams.error()));
    ULONG room = stack->Parameters.QueryFile.Length;
    auto *buffer = static_cast<std::byte *>(irp->AssociatedIrp.SystemBuffer);
    ULONG used = 0;
    ULONG previous = 0;
    bool any = false;
    for (const lib::StreamEntry &stream : *streams) {
        std::u16string name = listed_name(stream);
        ULONG name_bytes = static_cast<ULONG>(name.size() * sizeof(WCHAR));
        ULONG start = aligned(used);
        ULONG length = static_cast<ULONG>(offsetof(FILE_STREAM_INFORMATION, StreamName)) + name_bytes;
        if (start + length > room)
            return complete(irp, any ? STATUS_BUFFER_OVERFLOW : STATUS_BUFFER_TOO_SMALL, any ? used : 0);
        FILE_STREAM_INFORMATION record{};
        record.StreamNameLength = name_bytes;
        record.StreamSize.QuadPart = static_cast<LONGLONG>(stream.size);
        record.StreamAllocationSize.QuadPart = static_cast<LONGLONG>(stream.allocated);
        std::memcpy(buffer + start, &record, offsetof(FILE_STREAM_INFORMATION, StreamName));
        std::memcpy(buffer + start + offsetof(FILE_STREAM_INFORMATION, StreamName), name.data(), name_bytes);
        if (any) {
            ULONG next = start - previous;
            std::memcpy(buffer + previous + offsetof(FILE_STREAM_INFORMATION, NextEntryOffset), &next, sizeof next);
        }
        previous = start;
        used = start + length;
        any = true;
    }
    return complete(irp, STATUS_SUCCESS, used);
}

} // namespace nt::fs::ntfs
