/*
 * Mounts FAT volumes and opens, creates and deletes what is on them. An open splits its path,
 * walks it from the root one directory at a time, creates a missing last name if the disposition
 * lets it, and then finds or builds the node for that entry. Opens of one entry share one node,
 * keyed by the parent directory's cluster and the offset of the short entry. A node's entry is
 * changed in memory first and reaches the disk when save_entry writes it into the parent
 * directory. Deletion waits until a node marked for it is released.
 */
#include "nt/fs/fat/FatFileSystem.h"

#include "nt/BuiltInDrivers.h"
#include "nt/drivers/SendControl.h"
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/fat/FileTimes.h"
#include "nt/fs/fat/Requests.h"
#include "nt/io/IoManager.h"
#include "nt/rtl/Upcase.h"

#include <ntdddisk.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace nt::fs::fat {
namespace {

// Names as they lie on disk: 11 bytes padded with spaces. The array's extra byte is the literal's
// terminator, which is not copied into an entry.
constexpr char dot_name[short_name_length + 1] = ".          ";
constexpr char dot_dot_name[short_name_length + 1] = "..         ";

// The read is one whole sector of the device's own size, taken from offset 0. The length of the
// device goes along in sectors, as the boot sector is judged together with it.
Result<Geometry> read_geometry(PDEVICE_OBJECT target)
{
    auto size = common::device_size(target);
    if (!size)
        return fail(size.error());
    ULONG sector_size = size->sector_size;
    std::vector<u8> sector(sector_size);
    LARGE_INTEGER offset{};
    IO_STATUS_BLOCK status_block{};
    // The request refers to the buffer, offset and status block of this frame, so it has to be
    // finished before the function returns.
    PIRP irp = IoBuildSynchronousFsdRequest(IRP_MJ_READ, target, sector.data(), sector_size, &offset, nullptr, &status_block);
    if (!irp)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    // A device that cannot read its first sector is reported like one that holds no FAT volume.
    if (!NT_SUCCESS(io::call_and_wait(target, irp)))
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    return read_boot_sector(sector, sector_size, size->length / sector_size);
}

// A boot sector FAT recognises and a FAT that can be read make a volume.
Result<std::unique_ptr<common::MountedVolume>> recognise(PDEVICE_OBJECT target)
{
    auto geometry = read_geometry(target);
    if (!geometry)
        return fail(geometry.error());
    auto volume = std::make_unique<Volume>();
    // load_fat takes no arguments, so the device and the geometry have to be in the volume before
    // it is called.
    volume->target = target;
    volume->geometry = std::move(*geometry);
    if (!volume->load_fat())
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    return std::unique_ptr<common::MountedVolume>(std::move(volume));
}

constexpr common::FileSystem fat_file_system{.control_device_name = u"\\Fat", .recognise = recognise};
const BuiltInDriverRegistration registration{{u"\\FileSystem\\Fastfat", DriverEntry, StartStage::file_system}};

using CreateRequest = common::CreateRequest;

// One reading of the clock serves all the times, so they agree. First cluster and size stay 0,
// which is how FAT describes an empty file; a directory gets its cluster set afterwards by
// create_item.
ShortEntry new_entry(u8 attributes)
{
    ShortEntry entry{};
    FatTime time = fat_time_of(now());
    entry.attributes = attributes;
    entry.creation_tenths = time.tenths;
    entry.creation_time = time.time;
    entry.creation_date = time.date;
    entry.access_date = time.date;
    entry.write_time = time.time;
    entry.write_date = time.date;
    return entry;
}

// A new directory's cluster holds "." and "..", the latter 0 for a directory in the root.
Result<u32> make_directory_cluster(Volume &volume, u32 parent, const ShortEntry &entry)
{
    // Extending an empty chain by one cluster makes a new chain of that cluster.
    std::vector<u32> chain;
    if (auto extended = volume.extend(chain, 1); !extended)
        return fail(extended.error());
    // The zeros matter: an entry whose first byte is 0 ends a FAT directory, so what the cluster
    // held before is not taken for names.
    std::vector<u8> cluster(volume.geometry.cluster_bytes(), 0);
    ShortEntry dot = entry;
    std::memcpy(dot.name, dot_name, short_name_length);
    set_first_cluster(dot, chain.front());
    ShortEntry dot_dot = entry;
    std::memcpy(dot_dot.name, dot_dot_name, short_name_length);
    // The root is written as 0 even on FAT32, where it has a cluster number of its own. A parent
    // at cluster 57 is written as 57.
    set_first_cluster(dot_dot, parent == volume.root_directory() ? 0 : parent);
    std::memcpy(cluster.data(), &dot, sizeof dot);
    std::memcpy(cluster.data() + entry_size, &dot_dot, sizeof dot_dot);
    if (auto written = volume.write_sectors(volume.geometry.sector_of_cluster(chain.front()),
                                            volume.geometry.sectors_per_cluster, cluster.data());
        !written) {
        // No entry refers to the cluster yet, so it is simply given back.
        volume.truncate(chain, 0);
        return fail(written.error());
    }
    return chain.front();
}

Result<DirectoryItem> create_item(Volume &volume, const Lookup &found, const CreateRequest &request)
{
    if (!valid_long_name(found.name))
        return fail(STATUS_OBJECT_NAME_INVALID);
    bool directory = request.options & FILE_DIRECTORY_FILE;
    u8 attributes = static_cast<u8>((request.attributes & attributes_kept) | (directory ? attribute_directory : attribute_archive));
    // A directory does not carry the archive bit, even if the request asked for it.
    if (directory)
        attributes &= static_cast<u8>(~attribute_archive);
    ShortEntry entry = new_entry(attributes);
    // The parent is read before a cluster is taken, so a parent that cannot be read leaves nothing
    // to undo.
    auto parent = Directory::read(volume, found.parent);
    if (!parent)
        return fail(parent.error());
    // The directory's cluster is filled before its name is added, so the name never leads to a
    // cluster without "." and "..".
    if (directory) {
        auto cluster = make_directory_cluster(volume, found.parent, entry);
        if (!cluster)
            return fail(cluster.error());
        set_first_cluster(entry, *cluster);
    }
    auto added = parent->add(volume, found.name, entry);
    // The name found no place, so the new directory's cluster goes back to the FAT. A new file has
    // no cluster yet and needs no undoing.
    if (!added && directory) {
        std::vector<u32> chain{first_cluster_of(entry, volume.geometry.type)};
        volume.truncate(chain, 0);
    }
    return added;
}

// Opens the node of an item, reading its chain: a chain that does not hold the file's size, or
// an entry that points at no data cluster, is corrupt.
Result<std::unique_ptr<Node>> node_of(Volume &volume, u32 parent, const DirectoryItem &item)
{
    auto node = std::make_unique<Node>();
    // The key must be built the same way as in open_path and rename, or a second open of the entry
    // would get a node of its own.
    node->key = {parent, item.offset};
    node->parent = parent;
    node->entry_offset = item.offset;
    node->first_offset = item.first_offset;
    node->entry = item.entry;
    u32 first = first_cluster_of(item.entry, volume.geometry.type);
    if (item.is_directory()) {
        auto cluster = directory_cluster_of(volume, item.entry);
        if (!cluster)
            return fail(cluster.error());
        first = *cluster;
    } else if (first == 0 && item.entry.file_size != 0) {
        // An empty file has first cluster 0 and size 0; a size without a cluster cannot be read.
        return fail(STATUS_FILE_CORRUPT_ERROR);
    }
    auto chain = volume.chain_of(first);
    if (!chain)
        return fail(chain.error());
    // Three clusters of 4096 bytes hold 12288, so a size of 13000 is refused. A chain longer than
    // the size needs is accepted. Directories are left out because their extent comes from the
    // chain and not from the entry's size.
    if (!item.is_directory() &&
        static_cast<u64>(chain->size()) * volume.geometry.cluster_bytes() < item.entry.file_size)
        return fail(STATUS_FILE_CORRUPT_ERROR);
    node->clusters = std::move(*chain);
    return node;
}

// No directory holds an entry for the root, so its attributes are made up here. On FAT32 the root
// is an ordinary chain; on FAT12 and FAT16 it lies in a fixed area, and the node's cluster list
// stays empty.
Result<std::unique_ptr<Node>> root_node(Volume &volume)
{
    auto node = std::make_unique<Node>();
    node->key = root_key;
    node->is_root = true;
    node->entry.attributes = attribute_directory;
    if (volume.geometry.type == FatType::fat32) {
        auto chain = volume.chain_of(volume.geometry.root_cluster);
        if (!chain)
            return fail(chain.error());
        node->clusters = std::move(*chain);
    }
    return node;
}

std::u16string path_of(Volume &volume, PFILE_OBJECT file)
{
    // A relative open builds on the path of the file it is relative to, provided that file is open
    // on this volume.
    auto related = volume.opens.find(file->RelatedFileObject);
    return common::path_of_create(file, related == volume.opens.end() ? nullptr : &related->second->path);
}

// What the disposition does to a name that is there; gives the create's information value.
Result<ULONG_PTR> open_existing(Volume &volume, Node &node, const CreateRequest &request)
{
    bool directory = node.is_directory();
    // The read-only bit is passed on for files alone; on a directory it does not count against the
    // request.
    PLATFORM_TRY(common::check_existing(request, directory, !directory && (node.entry.attributes & attribute_read_only)));
    if (node.is_root && (request.options & FILE_DELETE_ON_CLOSE))
        return fail(STATUS_CANNOT_DELETE);
    if (!common::replaces(request))
        return ULONG_PTR{FILE_OPENED};
    // Replacing keeps the node and its place in the directory and drops the contents. The first
    // cluster and size must be cleared along with the chain, or the saved entry would point at
    // clusters that are free for others. The attributes are replaced, not merged, and the creation
    // time stays.
    volume.truncate(node.clusters, 0);
    set_first_cluster(node.entry, 0);
    node.entry.file_size = 0;
    node.entry.attributes = static_cast<u8>((request.attributes & attributes_kept) | attribute_archive);
    FatTime time = fat_time_of(now());
    node.entry.write_date = time.date;
    node.entry.write_time = time.time;
    if (auto saved = save_entry(volume, node); !saved)
        return fail(saved.error());
    return ULONG_PTR{request.disposition == FILE_SUPERSEDE ? ULONG_PTR{FILE_SUPERSEDED} : ULONG_PTR{FILE_OVERWRITTEN}};
}

NTSTATUS open_path(Volume &volume, PIRP irp, const CreateRequest &request, std::u16string path)
{
    auto components = split_path(path);
    if (!components)
        return complete(irp, components.error());
    auto found = look_up(volume, *components);
    if (!found)
        return complete(irp, found.error());
    // These values stand for the root, which has no item; a named entry sets its own key below.
    ULONG_PTR information = FILE_OPENED;
    NodeKey key = root_key;
    if (!found->root) {
        if (!found->item) {
            // These two dispositions need a name that exists. The others that reach this point
            // create it.
            if (request.disposition == FILE_OPEN || request.disposition == FILE_OVERWRITE)
                return complete(irp, STATUS_OBJECT_NAME_NOT_FOUND);
            auto created = create_item(volume, *found, request);
            if (!created)
                return complete(irp, created.error());
            found->item = std::move(*created);
            information = FILE_CREATED;
        }
        // The key comes from the entry's place, not from the text of the path, so the long name
        // and the alias lead to the same node.
        key = {found->parent, found->item->offset};
    }
    auto existing = volume.nodes.find(key);
    // A node already open is used as it is, since its entry in memory may be newer than the one
    // just read from the directory.
    bool fresh = existing == volume.nodes.end();
    if (!fresh && existing->second->delete_pending)
        return complete(irp, STATUS_DELETE_PENDING);
    if (fresh) {
        auto node = found->root ? root_node(volume) : node_of(volume, found->parent, *found->item);
        if (!node)
            return complete(irp, node.error());
        existing = volume.nodes.emplace(key, std::move(*node)).first;
    }
    return common::hold_node(volume, key, irp, request, information, std::move(path),
                             [&](Node &node) { return open_existing(volume, node, request); });
}

// The last handle of a node to be deleted is gone: its entries are marked deleted and its
// clusters given back in every copy of the FAT.
Result<void> delete_node(Volume &volume, Node &node)
{
    auto directory = Directory::read(volume, node.parent);
    if (!directory)
        return fail(directory.error());
    // The item is rebuilt from the places the node remembers, which rename keeps current.
    DirectoryItem item;
    item.entry = node.entry;
    item.offset = node.entry_offset;
    item.first_offset = node.first_offset;
    // The name goes before the clusters do. If it cannot be removed, the clusters stay taken, and
    // no entry is left pointing at free ones.
    if (auto removed = directory->remove(volume, item); !removed)
        return removed;
    volume.truncate(node.clusters, 0);
    return volume.flush();
}

} // namespace

// A directory that cannot be read counts as not empty, which keeps it from being deleted. A root
// without "." and ".." is empty when it has no items, and a volume label does not count.
bool is_empty_directory(Volume &volume, const Node &node)
{
    auto directory = Directory::read(volume, node.is_root ? volume.root_directory() : node.first_cluster());
    if (!directory)
        return false;
    return std::all_of(directory->items().begin(), directory->items().end(),
                       [](const DirectoryItem &item) { return item.is_dot(); });
}

Result<void> save_entry(Volume &volume, Node &node)
{
    // The root has no entry to write, so callers may save any node without checking for it.
    if (node.is_root)
        return {};
    auto directory = Directory::read(volume, node.parent);
    if (!directory)
        return fail(directory.error());
    return directory->update(volume, node.entry_offset, node.entry);
}

// Empty parts are dropped, so leading, doubled and trailing backslashes make no difference. A path
// of nothing but backslashes gives an empty list, which look_up takes for the root.
Result<std::vector<std::u16string>> split_path(std::u16string_view path)
{
    std::vector<std::u16string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further backslash, find gives npos, which min turns into the end of the path.
        // For "\a" the parts are empty (0 to 0) and "a" (1 to 2); start then becomes 3 and the
        // loop ends.
        std::size_t end = std::min(path.find(u'\\', start), path.size());
        std::u16string_view part = path.substr(start, end - start);
        if (!part.empty()) {
            if (!valid_long_name(part))
                return fail(STATUS_OBJECT_NAME_INVALID);
            components.emplace_back(part);
        }
        start = end + 1;
    }
    return components;
}

// The number is checked before it is used to read a directory. A ".." entry that holds 0 for the
// root does not pass, so rename follows those itself.
Result<u32> directory_cluster_of(const Volume &volume, const ShortEntry &entry)
{
    u32 cluster = first_cluster_of(entry, volume.geometry.type);
    if (!volume.geometry.is_data_cluster(cluster))
        return fail(STATUS_FILE_CORRUPT_ERROR);
    return cluster;
}

// A missing directory on the way is an error, but a missing last name is not: the item stays
// empty, while parent and name tell create_item and rename where the name would go.
Result<Lookup> look_up(Volume &volume, const std::vector<std::u16string> &components)
{
    Lookup found;
    found.parent = volume.root_directory();
    if (components.empty()) {
        found.root = true;
        return found;
    }
    // Covers all components but the last. For \a\b\c it finds a in the root and b in a, which
    // leaves b's cluster as the parent in which c is looked for.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        auto directory = Directory::read(volume, found.parent);
        if (!directory)
            return fail(directory.error());
        auto item = directory->find(components[i]);
        if (!item || !item->is_directory())
            return fail(STATUS_OBJECT_PATH_NOT_FOUND);
        auto cluster = directory_cluster_of(volume, item->entry);
        if (!cluster)
            return fail(cluster.error());
        found.parent = *cluster;
    }
    auto directory = Directory::read(volume, found.parent);
    if (!directory)
        return fail(directory.error());
    found.name = components.back();
    found.item = directory->find(found.name);
    return found;
}

void Volume::describe(PVPB mounted)
{
    mounted->SerialNumber = geometry.serial;
    load_label(*this);
}

NTSTATUS Volume::open_file(PIRP irp, const CreateRequest &request)
{
    return open_path(*this, irp, request, path_of(*this, IoGetCurrentIrpStackLocation(irp)->FileObject));
}

void Volume::clean_up_file(PFILE_OBJECT file)
{
    common::release_node(opens, nodes, file, [this](Node &node) {
        // A directory is tested for emptiness again, because names may have been added since it
        // was marked for deletion. After a dismount nothing more is written.
        if (node.delete_pending && !dismounted && (!node.is_directory() || is_empty_directory(*this, node)))
            (void)delete_node(*this, node); // a device that refuses the writes leaves the file as it was
    });
}

void Volume::finish_request()
{
    (void)flush(); // a failing device fails the next request that needs it too
}

NTSTATUS Volume::flush_buffers(PIRP irp, common::VolumeGuard &)
{
    return complete(irp, flush().error());
}

Result<void> Volume::prepare_lock()
{
    // A flush that fails ends the call here, so the cached copy is dropped only after a successful
    // one.
    PLATFORM_TRY(flush());
    fs_info.clear(); // the locker may write it
    return {};
}

void Volume::prepare_dismount()
{
    (void)flush(); // the volume goes whether or not its device still takes writes
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    return common::start_file_system(driver, fat_file_system);
}

} // namespace nt::fs::fat
