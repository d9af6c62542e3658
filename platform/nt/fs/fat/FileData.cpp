/*
 * Moves file data and answers queries and changes on open files. Reads and writes go through
 * transfer, which turns file offsets into sectors by way of the node's cluster list. A file that
 * grows has its chain extended first, because transfer refuses offsets beyond the chain; the gap
 * is then zeroed and the data written. Size, times and attributes change in the node's entry in
 * memory, and save_entry, or the new entry a rename adds, brings them to disk. Queries and changes
 * arrive through shared code that calls the functions listed in file_queries and file_changes.
 */
#include "nt/drivers/IrpBuffer.h"
#include "nt/fs/common/FileChanges.h"
#include "nt/fs/common/FileQueries.h"
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/common/Transfer.h"
#include "nt/fs/fat/FileTimes.h"
#include "nt/fs/fat/Requests.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::fat {
namespace {

constexpr LONGLONG time_unchanged = 0;
constexpr LONGLONG time_not_updated = -1;
// The size field of a FAT entry has 32 bits, so a file ends one byte short of 4 GiB.
constexpr u64 max_file_size = 0xFFFFFFFFull;

// Rounds up: with 4096-byte clusters, 4097 bytes need 2 and 0 bytes need none.
u64 clusters_for(const Volume &volume, u64 bytes)
{
    u64 cluster = volume.geometry.cluster_bytes();
    return (bytes + cluster - 1) / cluster;
}

// Reads or writes whole sectors of the file's clusters; a part of a sector is read, changed and
// written back.
Result<void> transfer(Volume &volume, Node &node, u64 offset, u8 *data, u32 length, bool write)
{
    // The range is checked against the cluster chain, not against the file's size; callers clip
    // reads and extend the chain before writes.
    const Geometry &g = volume.geometry;
    u32 sector_bytes = g.bytes_per_sector;
    std::vector<u8> sector(sector_bytes);
    u64 done = 0;
    while (done < length) {
        u64 at = offset + done;
        u64 cluster_index = at / g.cluster_bytes();
        if (cluster_index >= node.clusters.size())
            return fail(STATUS_FILE_CORRUPT_ERROR);
        u64 in_cluster = at % g.cluster_bytes();
        // With 4096-byte clusters and 512-byte sectors, offset 5000 lies in the chain's cluster 1,
        // 904 bytes in: sector 1 of that cluster, 392 bytes into it.
        u64 first_sector = g.sector_of_cluster(node.clusters[cluster_index]) + in_cluster / sector_bytes;
        u32 in_sector = static_cast<u32>(in_cluster % sector_bytes);
        u64 left = length - done;
        if (in_sector == 0 && left >= sector_bytes) {
            // Whole sectors go in one request up to the end of the run of adjacent clusters they
            // lie in: a file written in one go is mostly one run, and each request down costs a
            // trip through the volume below.
            u64 run_sectors = (g.cluster_bytes() - in_cluster) / sector_bytes;
            // The run starts with what is left of the current cluster and grows while the next
            // cluster number follows on. For a chain 10, 11, 20 with 8 sectors each and 24 wanted,
            // it reaches 16 and stops before 20, which the next pass takes.
            u64 wanted = left / sector_bytes;
            for (u64 next = cluster_index + 1;
                 run_sectors < wanted && next < node.clusters.size() && node.clusters[next] == node.clusters[next - 1] + 1;
                 ++next)
                run_sectors += g.sectors_per_cluster;
            // The run grows by whole clusters and may pass what is wanted: of a run of 16 with 10
            // wanted, 10 are moved.
            u32 count = static_cast<u32>(std::min<u64>(wanted, run_sectors));
            auto moved = write ? volume.write_sectors(first_sector, count, data + done)
                               : volume.read_sectors(first_sector, count, data + done);
            if (!moved)
                return moved;
            done += static_cast<u64>(count) * sector_bytes;
            continue;
        }
        // The piece ends with its sector or with the request: 392 bytes into a 512-byte sector
        // with 1000 left, it is 120 bytes, and the next pass starts on a sector boundary.
        u32 piece = static_cast<u32>(std::min<u64>(left, sector_bytes - in_sector));
        // The sector is read for a write too, so that the bytes around the piece survive when it
        // is written back.
        if (auto read = volume.read_sectors(first_sector, 1, sector.data()); !read)
            return read;
        if (write) {
            std::memcpy(sector.data() + in_sector, data + done, piece);
            if (auto written = volume.write_sectors(first_sector, 1, sector.data()); !written)
                return written;
        } else {
            std::memcpy(data + done, sector.data() + in_sector, piece);
        }
        done += piece;
    }
    return {};
}

// Bytes from old_size to new_size read as zeros, as Windows gives a file that grew.
Result<void> zero_range(Volume &volume, Node &node, u64 from, u64 to)
{
    // The chain must already reach the end of the range. Going through transfer lets the range
    // start inside a sector without harming the data before it. From 100 to 70000 it writes 65536
    // bytes and then 4364.
    constexpr u32 chunk = 64 * 1024;
    std::vector<u8> zeros(chunk, 0);
    for (u64 at = from; at < to; at += chunk)
        if (auto written = transfer(volume, node, at, zeros.data(), static_cast<u32>(std::min<u64>(chunk, to - at)), true);
            !written)
            return written;
    return {};
}

// The file's clusters and its entry in memory for the new size; the entry is not yet saved.
Result<void> resize_chain(Volume &volume, Node &node, u64 size)
{
    // Checked before the chain is touched, so a size too large for the entry changes nothing.
    if (size > max_file_size)
        return fail(STATUS_DISK_FULL);
    u64 needed = clusters_for(volume, size);
    if (needed > node.clusters.size()) {
        if (auto extended = volume.extend(node.clusters, static_cast<u32>(needed - node.clusters.size())); !extended)
            return extended;
    } else {
        volume.truncate(node.clusters, needed);
    }
    // The first cluster is taken from the chain again, since a file that grew from nothing has
    // gained one and a file cut to nothing has lost it.
    set_first_cluster(node.entry, node.first_cluster());
    node.entry.file_size = static_cast<u32>(size);
    return {};
}

// A file that grows reads zeros in what it gains.
Result<void> set_size(Volume &volume, Node &node, u64 size)
{
    // Must be read before resize_chain, which puts the new size into the entry.
    u64 old_size = node.entry.file_size;
    if (auto resized = resize_chain(volume, node, size); !resized)
        return resized;
    // The zeros go out before the entry is saved, so the entry on disk does not show a larger size
    // while the new clusters still hold old contents.
    if (size > old_size)
        if (auto zeroed = zero_range(volume, node, old_size, size); !zeroed)
            return zeroed;
    return save_entry(volume, node);
}

// Changes the entry in memory only; the caller has to save it. The archive bit tells backup
// programs that the file has changed.
void touch_written(Node &node)
{
    FatTime time = fat_time_of(now());
    node.entry.write_date = time.date;
    node.entry.write_time = time.time;
    node.entry.access_date = time.date;
    node.entry.attributes |= attribute_archive;
}

Result<FILE_BASIC_INFORMATION> basic_of(Volume &, OpenFile &, Node &node)
{
    FILE_BASIC_INFORMATION info{};
    info.CreationTime.QuadPart = filetime_of(node.entry.creation_date, node.entry.creation_time, node.entry.creation_tenths);
    info.LastWriteTime.QuadPart = filetime_of(node.entry.write_date, node.entry.write_time);
    info.ChangeTime = info.LastWriteTime;
    info.LastAccessTime.QuadPart = filetime_of(node.entry.access_date, 0);
    info.FileAttributes = attributes_of(node.entry);
    return info;
}

Result<FILE_STANDARD_INFORMATION> standard_of(Volume &volume, OpenFile &, Node &node)
{
    FILE_STANDARD_INFORMATION info{};
    bool directory = node.is_directory();
    info.EndOfFile.QuadPart = directory ? 0 : node.entry.file_size;
    // Counts the clusters of the chain, for directories as well, though their EndOfFile is 0. A
    // file whose chain is longer than its size needs shows the whole chain.
    info.AllocationSize.QuadPart =
        static_cast<LONGLONG>(node.clusters.size()) * static_cast<LONGLONG>(volume.geometry.cluster_bytes());
    // FAT has no hard links.
    info.NumberOfLinks = 1;
    info.Directory = directory;
    return info;
}

constexpr common::FileQuerySteps<Volume, OpenFile, Node> file_queries{basic_of, standard_of};

NTSTATUS set_basic(Volume &volume, OpenFile &open, Node &node, PIRP irp, const FILE_BASIC_INFORMATION &info)
{
    // The root has no entry that could hold times or attributes, so the request succeeds without
    // effect.
    if (node.is_root)
        return complete(irp, STATUS_SUCCESS);
    // In this structure 0 leaves a time as it is and -1 asks that it not be updated; neither is a
    // time to store.
    auto settable = [](LONGLONG time) { return time != time_unchanged && time != time_not_updated; };
    if (settable(info.CreationTime.QuadPart)) {
        FatTime time = fat_time_of(info.CreationTime.QuadPart);
        node.entry.creation_date = time.date;
        node.entry.creation_time = time.time;
        node.entry.creation_tenths = time.tenths;
    }
    if (settable(info.LastWriteTime.QuadPart)) {
        FatTime time = fat_time_of(info.LastWriteTime.QuadPart);
        node.entry.write_date = time.date;
        node.entry.write_time = time.time;
    }
    if (settable(info.LastAccessTime.QuadPart))
        node.entry.access_date = fat_time_of(info.LastAccessTime.QuadPart).date;
    // Attributes of 0 mean that they are to stay as they are.
    if (info.FileAttributes) {
        if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !node.is_directory())
            return complete(irp, STATUS_INVALID_PARAMETER);
        u8 kept = static_cast<u8>(info.FileAttributes & attributes_kept);
        // The directory bit comes from the node, so a request that leaves it out does not turn a
        // directory into a file.
        node.entry.attributes = static_cast<u8>((node.entry.attributes & attribute_directory) | kept);
    }
    auto saved = save_entry(volume, node);
    return complete(irp, saved.error());
}

// This is the check made when deletion is asked for; clean_up_file tests a directory again when it
// carries the deletion out. The read-only bit protects files but not directories.
NTSTATUS may_delete(Volume &volume, OpenFile &, Node &node)
{
    if (node.is_root)
        return STATUS_CANNOT_DELETE;
    if (!node.is_directory() && (node.entry.attributes & attribute_read_only))
        return STATUS_CANNOT_DELETE;
    if (node.is_directory() && !is_empty_directory(volume, node))
        return STATUS_DIRECTORY_NOT_EMPTY;
    return STATUS_SUCCESS;
}

// The I/O manager gives the new name as a path below the volume, or a bare name for the file's
// own directory.
NTSTATUS rename(Volume &volume, OpenFile &open, Node &node, PIRP irp, const FILE_RENAME_INFORMATION &info, ULONG length)
{
    if (node.is_root)
        return complete(irp, STATUS_ACCESS_DENIED);
    auto named = common::rename_target(info, length, open.path);
    if (!named)
        return complete(irp, named.error());
    const std::u16string &target_path = *named;
    auto components = split_path(target_path);
    if (!components)
        return complete(irp, components.error());
    // A path without components names the root, which cannot be a new name.
    if (components->empty())
        return complete(irp, STATUS_OBJECT_NAME_INVALID);
    auto found = look_up(volume, *components);
    if (!found)
        return complete(irp, found.error());
    // The lookup ignores case and knows aliases, so renaming readme to README finds the file
    // itself. That is no collision, and the file must not be treated as one to be replaced.
    bool same_entry = found->item && found->parent == node.parent && found->item->offset == node.entry_offset;
    if (found->item && !same_entry) {
        if (!info.ReplaceIfExists)
            return complete(irp, STATUS_OBJECT_NAME_COLLISION);
        // An open file is recognised by its node in the table, under the key an open would have
        // given it.
        if (found->item->is_directory() || volume.nodes.count({found->parent, found->item->offset}))
            return complete(irp, STATUS_ACCESS_DENIED); // a directory, or a file open elsewhere, is not replaced
    }
    // A directory does not move below itself.
    if (node.is_directory())
        for (u32 parent = found->parent; parent != volume.root_directory();) {
            // The walk goes from the new parent up to the root by way of the ".." entries. Moving
            // \a to \a\b\c starts at b, comes to a and is refused; otherwise a would hang below
            // itself, cut off from the root.
            if (parent == node.first_cluster())
                return complete(irp, STATUS_INVALID_PARAMETER);
            auto directory = Directory::read(volume, parent);
            if (!directory)
                return complete(irp, directory.error());
            auto up = std::find_if(directory->items().begin(), directory->items().end(), [](const DirectoryItem &item) {
                // Both dot entries pass is_dot; a dot as the second character picks out "..".
                return item.is_dot() && item.entry.name[1] == '.';
            });
            if (up == directory->items().end())
                break;
            u32 next = first_cluster_of(up->entry, volume.geometry.type);
            // A ".." that leads to the root holds 0, which has to be turned into the root's own
            // value for the loop to end there.
            parent = next == 0 ? volume.root_directory() : next;
        }
    // The new name is written before the old one goes, so that a rename refused for want of room
    // leaves the file where it was. Within one directory the old entries, and those of a file the
    // name replaces, are room for the new ones.
    DirectoryItem old_item;
    old_item.entry = node.entry;
    old_item.offset = node.entry_offset;
    old_item.first_offset = node.first_offset;
    bool same_directory = found->parent == node.parent;
    std::vector<DirectoryItem> replaced;
    if (found->item && !same_entry)
        replaced.push_back(*found->item);
    // The old entry is listed only when it lies in the destination directory. Offsets belong to
    // one directory, and in another they would mark unrelated entries.
    if (same_directory)
        replaced.push_back(old_item);
    auto destination = Directory::read(volume, found->parent);
    if (!destination)
        return complete(irp, destination.error());
    // The source directory is read before anything is written, so one that cannot be read fails
    // the rename with both directories unchanged. Within one directory it is not needed, as add
    // deletes the old entries itself.
    std::optional<Directory> source;
    if (!same_directory) {
        auto read = Directory::read(volume, node.parent);
        if (!read)
            return complete(irp, read.error());
        source = std::move(read).value();
    }
    auto added = destination->add(volume, found->name, node.entry, replaced);
    if (!added)
        return complete(irp, added.error());
    if (source)
        if (auto removed = source->remove(volume, old_item); !removed)
            return complete(irp, removed.error());
    // The replaced file's clusters are freed only after add has deleted its entries, so no name
    // leads to free clusters. If its chain cannot be read, the clusters stay taken and the rename
    // still succeeds.
    if (found->item && !same_entry)
        if (auto chain = volume.chain_of(first_cluster_of(found->item->entry, volume.geometry.type)))
            volume.truncate(*chain, 0);
    // A directory that moved to another parent needs its ".." to name the new one, written as 0
    // for the root. The walk above relies on these entries in later renames.
    if (node.is_directory() && found->parent != node.parent) {
        auto own = Directory::read(volume, node.first_cluster());
        if (own) {
            auto up = std::find_if(own->items().begin(), own->items().end(), [](const DirectoryItem &item) {
                return item.is_dot() && item.entry.name[1] == '.';
            });
            if (up != own->items().end()) {
                ShortEntry entry = up->entry;
                set_first_cluster(entry, found->parent == volume.root_directory() ? 0 : found->parent);
                (void)own->update(volume, up->offset, entry);
            }
        }
    }
    // The node must be taken out under its old key before that key changes. Extracting it and
    // putting it back under the new key leaves the object where it is, so this reference and the
    // pointers held by open files stay good.
    auto slot = volume.nodes.extract(node.key);
    node.key = {found->parent, added->offset};
    node.parent = found->parent;
    node.entry_offset = added->offset;
    node.first_offset = added->first_offset;
    // The entry is taken as add wrote it, since its short name may differ from the old one.
    node.entry = added->entry;
    slot.key() = node.key;
    volume.nodes.insert(std::move(slot));
    // Later opens relative to this file build on this path.
    open.path = target_path;
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS set_end_of_file(Volume &volume, OpenFile &open, Node &node, PIRP irp, LONGLONG end, bool allocation)
{
    if (!(open.access & FILE_WRITE_DATA) || node.is_directory())
        return complete(irp, STATUS_ACCESS_DENIED);
    if (end < 0)
        return complete(irp, STATUS_INVALID_PARAMETER);
    // An allocation only ever cuts a file short; clusters come as it is written.
    if (allocation && static_cast<u64>(end) >= node.entry.file_size)
        return complete(irp, STATUS_SUCCESS);
    // The times are set before set_size so that its one save writes them together with the new
    // size. An allocation that gets here cuts the file to exactly that many bytes: 4096 asked of a
    // 10000-byte file leaves a size of 4096.
    touch_written(node);
    auto resized = set_size(volume, node, static_cast<u64>(end));
    return complete(irp, resized.error());
}

constexpr common::FileChangeSteps<Volume, OpenFile, Node> file_changes{set_basic, may_delete, rename, set_end_of_file};

} // namespace

NTSTATUS Volume::query_information(PIRP irp)
{
    return common::query_file(*this, opens, irp, file_queries);
}

NTSTATUS Volume::set_information(PIRP irp)
{
    return common::change_file(*this, opens, irp, file_changes);
}

NTSTATUS Volume::read_write(PIRP irp, common::VolumeGuard &)
{
    Volume &volume = *this;
    auto found = common::opened(volume.opens, IoGetCurrentIrpStackLocation(irp)->FileObject);
    // A file without a node and a directory both pass false here; the dereference below relies on
    // such requests being refused.
    auto request = common::take_transfer(irp, found.node && !found.node->is_directory());
    if (!request)
        return complete(irp, request.error());
    Node &node = *found.node;
    auto [read, length, to_end, offset, data] = *request;
    u64 size = node.entry.file_size;
    u64 start = to_end ? size : offset;
    if (read) {
        // An empty file gives this answer for a read at any offset. A read that starts inside the
        // file is cut at its end: 50 bytes from offset 80 of a 100-byte file give 20.
        if (start >= size)
            return complete(irp, STATUS_END_OF_FILE);
        u32 count = static_cast<u32>(std::min<u64>(length, size - start));
        auto moved = transfer(volume, node, start, data, count, false);
        if (!moved)
            return complete(irp, moved.error());
        return complete(irp, STATUS_SUCCESS, count);
    }
    u64 end = start + length;
    // Refused before the times or the chain are touched.
    if (end > max_file_size)
        return complete(irp, STATUS_DISK_FULL);
    touch_written(node);
    // A file that grows is saved once, after its data: whatever happens to the data, the entry
    // then holds the clusters the FAT gave it.
    if (end > size) {
        // On failure set_size goes back to the old size, trimming the chain to it, and saves the
        // entry.
        if (auto grown = resize_chain(volume, node, end); !grown) {
            (void)set_size(volume, node, size);
            return complete(irp, grown.error());
        }
        // A write that starts past the end leaves a gap that has to read as zeros: for a 100-byte
        // file written at 500, bytes 100 to 499 are cleared.
        if (start > size)
            if (auto zeroed = zero_range(volume, node, size, start); !zeroed) {
                (void)save_entry(volume, node);
                return complete(irp, zeroed.error());
            }
    }
    auto moved = transfer(volume, node, start, data, length, true);
    // Saved even when the data failed, since the chain may have grown; the data's error is then
    // the one reported.
    auto saved = save_entry(volume, node);
    if (!moved)
        return complete(irp, moved.error());
    if (!saved)
        return complete(irp, saved.error());
    return complete(irp, STATUS_SUCCESS, length);
}

} // namespace nt::fs::fat
