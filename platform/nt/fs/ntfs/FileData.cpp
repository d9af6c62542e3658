/*
 * Reads, writes, queries and changes the files of an NTFS volume. Queries and changes pass through
 * shared code, which is given two tables of the steps defined here; reads and writes are carried
 * out directly. Sizes, times and attributes are asked of the volume again for each request, while
 * the node keeps the parent and name by which a rename finds the entry. Steps that are handed the
 * IRP complete it themselves; the others return a result to the shared code.
 */
#include "nt/drivers/IrpBuffer.h"
#include "nt/fs/common/FileChanges.h"
#include "nt/fs/common/FileQueries.h"
#include "nt/fs/common/Transfer.h"
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/ntfs/Volume.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::ntfs {
namespace {

constexpr LONGLONG time_not_updated = -1;

// A directory has no data of its own, but a named stream on it does and is treated as a file's.
bool holds_data(const Node &node)
{
    return !node.directory || !node.stream.empty();
}

NTSTATUS set_basic(Volume &volume, OpenFile &open, Node &node, PIRP irp, const FILE_BASIC_INFORMATION &info)
{
    // A file cannot be made a directory by setting the bit.
    if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !node.directory)
        return complete(irp, STATUS_INVALID_PARAMETER);
    // -1 asks that a time stay as it is from here on; with no cache of times, that is unchanged.
    auto given = [](LONGLONG time) { return time == time_not_updated ? 0 : time; };
    lib::Times times{given(info.CreationTime.QuadPart), given(info.LastWriteTime.QuadPart),
                     given(info.ChangeTime.QuadPart), given(info.LastAccessTime.QuadPart)};
    // No value and a value of 0 differ here: the first says the caller gave no attributes, the
    // second that it gave some but none that can be set.
    std::optional<std::uint32_t> attributes;
    if (info.FileAttributes)
        attributes = info.FileAttributes & lib::settable_attributes;
    auto set = volume.ntfs->set_basic(node.id, times, attributes);
    return complete(irp, set ? STATUS_SUCCESS : status_of(set.error()));
}

// Only says whether a deletion may go ahead; nothing is removed here.
NTSTATUS may_delete(Volume &volume, OpenFile &open, Node &node)
{
    if (node.is_root)
        return STATUS_CANNOT_DELETE;
    auto info = volume.ntfs->info(node.id, u"");
    if (!info)
        return status_of(info.error());
    // The read-only attribute protects files, not directories. It belongs to the file as a whole,
    // so it is read through the unnamed stream even when a named one is open.
    if (!node.directory && (info->attributes & FILE_ATTRIBUTE_READONLY))
        return STATUS_CANNOT_DELETE;
    // Only the directory itself has to be empty; a named stream on it may go while entries remain.
    if (node.directory && node.stream.empty()) {
        auto empty = volume.ntfs->is_empty_directory(node.id);
        if (!empty)
            return status_of(empty.error());
        if (!*empty)
            return STATUS_DIRECTORY_NOT_EMPTY;
    }
    return STATUS_SUCCESS;
}

// The I/O manager gives the new name as a path below the volume, or a bare name for the file's
// own directory. A name that is there is replaced only when the caller asks, and never when it is
// a directory or open.
NTSTATUS rename(Volume &volume, OpenFile &open, Node &node, PIRP irp, const FILE_RENAME_INFORMATION &info, ULONG length)
{
    if (node.is_root || !node.stream.empty())
        return complete(irp, STATUS_ACCESS_DENIED);
    auto named = common::rename_target(info, length, open.path);
    if (!named)
        return complete(irp, named.error());
    const std::u16string &target_path = *named;
    auto parsed = parse_path(target_path);
    if (!parsed)
        return complete(irp, parsed.error());
    if (parsed->components.empty() || !parsed->stream.empty())
        return complete(irp, STATUS_OBJECT_NAME_INVALID);
    // The lookup gives the target's parent, the name asked for and, if the name is taken, the
    // entry that has it.
    auto found = look_up(volume, parsed->components);
    if (!found)
        return complete(irp, found.error());
    // Changing "a.txt" to "A.txt" finds the file itself under the new name. Comparing record
    // numbers keeps that from counting as a collision, or from removing the very file being
    // renamed.
    bool same_file = found->found && (found->found->id & lib::record_number_mask) == (node.id & lib::record_number_mask);
    if (found->found && !same_file) {
        if (!info.ReplaceIfExists)
            return complete(irp, STATUS_OBJECT_NAME_COLLISION);
        auto existing = volume.ntfs->info(found->found->id, u"");
        if (!existing)
            return complete(irp, status_of(existing.error()));
        // Nodes are keyed by record number and stream name, so this finds an open of the target's
        // unnamed stream.
        if (existing->directory || volume.nodes.count({found->found->id & lib::record_number_mask, u""}))
            return complete(irp, STATUS_ACCESS_DENIED);
        if (auto removed = volume.ntfs->remove(found->parent, found->found->id, found->found->name); !removed)
            return complete(irp, status_of(removed.error()));
    }
    // Only an identical spelling ends here; a change of case goes on to the move.
    if (same_file && found->found->name == found->name)
        return complete(irp, STATUS_SUCCESS);
    // A directory does not move below itself.
    std::u16string new_path;
    for (const auto &component : parsed->components)
        new_path += u"\\" + component;
    // The backslash at the end matters: moving "\Dir" to "\Dir\Sub" is refused, while "\Dir2" only
    // shares its first letters and passes. Both sides are upcased so that "\DIR\Sub" is caught as
    // well.
    if (node.directory && rtl::upcased(new_path).starts_with(rtl::upcased(open.path + u"\\")))
        return complete(irp, STATUS_INVALID_PARAMETER);
    auto moved = volume.ntfs->move(node.id, node.parent, node.name, found->parent, found->name);
    if (!moved)
        return complete(irp, status_of(moved.error()));
    // The next rename passes these as the place to move from, so they must follow the entry once
    // the move has succeeded, and not before.
    node.parent = found->parent;
    node.name = found->name;
    open.path = std::move(new_path);
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS set_end_of_file(Volume &volume, OpenFile &open, Node &node, PIRP irp, LONGLONG end, bool allocation)
{
    if (!(open.access & FILE_WRITE_DATA) || !holds_data(node))
        return complete(irp, STATUS_ACCESS_DENIED);
    // Must come before the casts to u64 below, which would turn a negative end into a huge size.
    if (end < 0)
        return complete(irp, STATUS_INVALID_PARAMETER);
    if (allocation) {
        // An allocation only ever cuts a file short; clusters come as it is written.
        auto info = volume.ntfs->info(node.id, node.stream);
        if (!info)
            return complete(irp, status_of(info.error()));
        // For a file of 1000 bytes, an allocation of 4096 succeeds and changes nothing, while one
        // of 500 goes on to cut the file to 500 bytes.
        if (static_cast<u64>(end) >= info->size)
            return complete(irp, STATUS_SUCCESS);
    }
    auto resized = volume.ntfs->resize(node.id, node.stream, static_cast<u64>(end));
    return complete(irp, resized ? STATUS_SUCCESS : status_of(resized.error()));
}

Result<FILE_BASIC_INFORMATION> basic_of(Volume &volume, OpenFile &, Node &node)
{
    auto info = volume.ntfs->info(node.id, node.stream);
    if (!info)
        return fail(status_of(info.error()));
    FILE_BASIC_INFORMATION basic{};
    basic.CreationTime.QuadPart = info->times.creation;
    basic.LastWriteTime.QuadPart = info->times.last_write;
    basic.ChangeTime.QuadPart = info->times.change;
    basic.LastAccessTime.QuadPart = info->times.last_access;
    basic.FileAttributes = attributes_of(*info);
    return basic;
}

Result<FILE_STANDARD_INFORMATION> standard_of(Volume &volume, OpenFile &, Node &node)
{
    auto info = volume.ntfs->info(node.id, node.stream);
    if (!info)
        return fail(status_of(info.error()));
    FILE_STANDARD_INFORMATION standard{};
    // An open named stream on a directory is reported as a file, with the stream's own sizes.
    bool directory = !holds_data(node);
    standard.EndOfFile.QuadPart = directory ? 0 : static_cast<LONGLONG>(info->size);
    standard.AllocationSize.QuadPart = directory ? 0 : static_cast<LONGLONG>(info->allocated);
    standard.NumberOfLinks = info->links;
    standard.Directory = directory;
    return standard;
}

// The steps are matched to the tables' members by position, so their order here must follow the
// declarations.
constexpr common::FileQuerySteps<Volume, OpenFile, Node> file_queries{basic_of, standard_of};
constexpr common::FileChangeSteps<Volume, OpenFile, Node> file_changes{set_basic, may_delete, rename, set_end_of_file};

} // namespace

// The guard is left unnamed and untouched, so the transfer never releases it.
NTSTATUS Volume::read_write(PIRP irp, common::VolumeGuard &)
{
    Volume &volume = *this;
    auto found = common::opened(volume.opens, IoGetCurrentIrpStackLocation(irp)->FileObject);
    // The flag is false for an open without a node and for a plain directory; the dereference
    // below relies on the request being refused then.
    auto request = common::take_transfer(irp, found.node && holds_data(*found.node));
    if (!request)
        return complete(irp, request.error());
    Node &node = *found.node;
    auto [read, length, to_end, offset, data] = *request;
    auto info = volume.ntfs->info(node.id, node.stream);
    if (!info)
        return complete(irp, status_of(info.error()));
    // A write to the end starts at the current size: 200 bytes added to a file of 1000 go to
    // offset 1000.
    u64 start = to_end ? info->size : offset;
    if (read) {
        if (start >= info->size)
            return complete(irp, STATUS_END_OF_FILE);
        // A read that runs past the end is cut short: 200 bytes from offset 900 of a 1000-byte
        // file give 100. The subtraction cannot wrap, because a start at or beyond the end has
        // already been answered.
        auto count = static_cast<std::size_t>(std::min<u64>(length, info->size - start));
        auto done = volume.ntfs->read(node.id, node.stream, start, data, count);
        if (!done)
            return complete(irp, status_of(done.error()));
        return complete(irp, STATUS_SUCCESS, *done);
    }
    auto written = volume.ntfs->write(node.id, node.stream, start, data, length);
    if (!written)
        return complete(irp, status_of(written.error()));
    return complete(irp, STATUS_SUCCESS, length);
}

NTSTATUS Volume::set_information(PIRP irp)
{
    return common::change_file(*this, opens, irp, file_changes);
}

NTSTATUS Volume::query_information(PIRP irp)
{
    // Streams are answered apart because their number varies: the reply is a chain of records, not
    // one structure filled by a query step.
    if (IoGetCurrentIrpStackLocation(irp)->Parameters.QueryFile.FileInformationClass == FileStreamInformation)
        return query_streams(irp);
    return common::query_file(*this, opens, irp, file_queries);
}

} // namespace nt::fs::ntfs
