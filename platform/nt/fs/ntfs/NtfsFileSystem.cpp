/*
 * Connects NTFS volumes to the common file system layer: it recognises and mounts a device, then
 * handles opens, clean-up, locking and flushing. An open's path is parsed and looked up, what is
 * missing is created if the disposition allows it, and the open is then attached to a node for
 * that file and stream. Nodes are shared through volume.nodes, and a node marked delete_pending
 * loses its stream or name on disk when it is released. The library's volume, ntfs, is null from
 * prepare_lock until take_back_after_unlock mounts it again on the same sectors.
 */
#include "nt/fs/ntfs/NtfsFileSystem.h"

#include "nt/BuiltInDrivers.h"
#include "nt/drivers/SendControl.h"
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/ntfs/Volume.h"
#include "nt/io/IoManager.h"
#include "nt/rtl/Upcase.h"

#include <ntdddisk.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace nt::fs::ntfs {
namespace {

// The identifier follows the three-byte jump instruction at the start of the boot sector.
constexpr std::size_t oem_id_offset = 3;
constexpr char oem_id[] = "NTFS    ";
// Leaves out the terminating zero: the array has 9 bytes, the field on disk has 8.
constexpr std::size_t oem_id_length = sizeof oem_id - 1;
constexpr std::size_t serial_offset = 0x48;

// The mounted volume works on sectors, so sectors is declared first: members go in reverse order,
// and the unmount still finds its device.
struct Recognised {
    std::unique_ptr<DeviceSectors> sectors;
    std::unique_ptr<lib::Volume> ntfs;
    ULONG serial;
};

// The boot sector names NTFS and libntfs-3g mounts what it describes; anything else is left to
// the next file system.
Result<Recognised> recognise(PDEVICE_OBJECT target)
{
    auto size = common::device_size(target);
    if (!size)
        return fail(size.error());
    auto sectors = std::make_unique<DeviceSectors>(target, size->sector_size, size->length);
    std::vector<u8> boot(size->sector_size);
    // The read comes first, so the comparison sees real data; a sector that cannot be read counts
    // as an unrecognised volume too.
    if (!sectors->read_sectors(0, 1, boot.data()) ||
        std::memcmp(boot.data() + oem_id_offset, oem_id, oem_id_length) != 0)
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    u64 serial = 0;
    // All 64 bits are taken and the cast below keeps the low 32: 0x1122334455667788 becomes
    // 0x55667788.
    std::memcpy(&serial, boot.data() + serial_offset, sizeof serial);
    // The mount keeps using the object behind the pointer, which stays where it is when the
    // unique_ptr is moved into the result.
    auto mounted = lib::Volume::mount(*sectors);
    if (!mounted)
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    // Windows shows the low half of NTFS's 64-bit serial.
    return Recognised{std::move(sectors), std::move(*mounted), static_cast<ULONG>(serial)};
}

Result<std::unique_ptr<common::MountedVolume>> make_volume(PDEVICE_OBJECT target)
{
    auto recognised = recognise(target);
    if (!recognised)
        return fail(recognised.error());
    auto volume = std::make_unique<Volume>();
    volume->sectors = std::move(recognised->sectors);
    volume->ntfs = std::move(recognised->ntfs);
    volume->serial = recognised->serial;
    // Read here while the library's volume is at hand; later a lock may have taken it away.
    volume->label = volume->ntfs->label();
    return std::unique_ptr<common::MountedVolume>(std::move(volume));
}

constexpr common::FileSystem ntfs_file_system{
    .control_device_name = u"\\Ntfs", .shutdown_notification = true, .recognise = make_volume};
const BuiltInDriverRegistration registration{{u"\\FileSystem\\Ntfs", DriverEntry, StartStage::file_system}};

using CreateRequest = common::CreateRequest;

std::u16string path_of(Volume &volume, PFILE_OBJECT file)
{
    // A relative create starts from the path recorded for its related file object. When that
    // object is not among the volume's opens, no base path is given.
    auto related = volume.opens.find(file->RelatedFileObject);
    return common::path_of_create(file, related == volume.opens.end() ? nullptr : &related->second->path);
}

// Puts a backslash before each component: "a" and "b" give "\a\b", and no components, meaning the
// root, give an empty string.
std::u16string joined(const std::vector<std::u16string> &components)
{
    std::u16string path;
    for (const auto &component : components)
        path += u"\\" + component;
    return path;
}

// What the disposition does to a stream that is there; gives the create's information value.
Result<ULONG_PTR> open_existing(Volume &volume, Node &node, const lib::FileInfo &info, const CreateRequest &request)
{
    // A named stream of a directory is checked as a file, since it holds data like one.
    bool directory = node.directory && node.stream.empty();
    // All refusals come before the resize below, so a create that is turned down has changed
    // nothing. The read-only bit counts for files but not for directories.
    PLATFORM_TRY(common::check_existing(request, directory, !node.directory && (info.attributes & FILE_ATTRIBUTE_READONLY)));
    if (node.is_root && (request.options & FILE_DELETE_ON_CLOSE))
        return fail(STATUS_CANNOT_DELETE);
    if (!common::replaces(request))
        return ULONG_PTR{FILE_OPENED};
    if (auto emptied = volume.ntfs->resize(node.id, node.stream, 0); !emptied)
        return fail_with(emptied);
    // Replacing the unnamed stream replaces the file's attributes too; replacing a named stream
    // leaves them alone.
    if (node.stream.empty()) {
        auto attributes = (request.attributes & lib::settable_attributes) | lib::attribute_archive;
        // The empty times are all 0, which set_basic takes as leave unchanged.
        if (auto set = volume.ntfs->set_basic(node.id, {}, attributes); !set)
            return fail_with(set);
    }
    return ULONG_PTR{request.disposition == FILE_SUPERSEDE ? ULONG_PTR{FILE_SUPERSEDED} : ULONG_PTR{FILE_OVERWRITTEN}};
}

// Makes what the create asks for where the name is not there yet: the file or directory, or the
// named stream of a file that is.
Result<lib::FileId> create_missing(Volume &volume, Lookup &found, const ParsedPath &path, const CreateRequest &request)
{
    bool directory = request.options & FILE_DIRECTORY_FILE;
    if (directory && !path.stream.empty())
        return fail(STATUS_OBJECT_NAME_INVALID);
    // The file is there, so only its named stream is missing; open_path adds that, just as it does
    // after a new file is made.
    if (found.found)
        return found.found->id;
    std::uint32_t attributes = request.attributes & lib::settable_attributes;
    // New files start with the archive bit set, new directories without it.
    if (!directory)
        attributes |= lib::attribute_archive;
    auto created = volume.ntfs->create(found.parent, found.name, directory, attributes);
    if (!created)
        return fail_with(created);
    // With the lookup filled in, open_path takes id and name from it as if the file had been
    // found.
    found.found = lib::Found{*created, found.name};
    return *created;
}

NTSTATUS open_path(Volume &volume, PIRP irp, const CreateRequest &request, const std::u16string &full_path)
{
    auto path = parse_path(full_path);
    if (!path)
        return complete(irp, path.error());
    auto found = look_up(volume, path->components);
    if (!found)
        return complete(irp, found.error());
    if (found->root && !path->stream.empty())
        return complete(irp, STATUS_OBJECT_NAME_INVALID);
    ULONG_PTR information = FILE_OPENED;
    lib::FileId id = volume.ntfs->root();
    if (!found->root) {
        bool missing = !found->found;
        // The file exists, but a create that names a stream counts as missing until that stream
        // exists as well.
        if (!missing && !path->stream.empty()) {
            auto present = volume.ntfs->has_stream(found->found->id, path->stream);
            if (!present)
                return complete(irp, status_of(present.error()));
            missing = !*present;
        }
        if (missing) {
            // These two dispositions ask for something that is there already, so they must not
            // create it.
            if (request.disposition == FILE_OPEN || request.disposition == FILE_OVERWRITE)
                return complete(irp, STATUS_OBJECT_NAME_NOT_FOUND);
            auto created = create_missing(volume, *found, *path, request);
            if (!created)
                return complete(irp, created.error());
            if (!path->stream.empty())
                if (auto added = volume.ntfs->add_stream(*created, path->stream); !added)
                    return complete(irp, status_of(added.error()));
            information = FILE_CREATED;
        }
        id = found->found->id;
    }
    // Asked after any creation, so that it describes what now exists and the checks and the node
    // see the current attributes.
    auto info = volume.ntfs->info(id, path->stream);
    if (!info)
        return complete(irp, status_of(info.error()));
    // Without the sequence number, and with the stream name upcased, the hard links of a file and
    // spellings such as "Zone" and "ZONE" lead to one node, so its opens see each other.
    NodeKey key{info->id & lib::record_number_mask, rtl::upcased(path->stream)};
    auto existing = volume.nodes.find(key);
    bool fresh = existing == volume.nodes.end();
    if (!fresh && existing->second->delete_pending)
        return complete(irp, STATUS_DELETE_PENDING);
    if (fresh) {
        auto node = std::make_unique<Node>();
        node->key = key;
        node->id = id;
        node->parent = found->parent;
        // The stored spelling rather than the one asked for, since delete_node later removes this
        // name from the parent.
        node->name = found->root ? u"" : found->found->name;
        node->stream = path->stream;
        node->is_root = found->root;
        node->directory = info->directory;
        existing = volume.nodes.emplace(key, std::move(node)).first;
    }
    // The callback refers to locals of this function, so it is valid only until hold_node returns.
    return common::hold_node(volume, key, irp, request, information, joined(path->components),
                             [&](Node &node) { return open_existing(volume, node, *info, request); });
}

// The last handle of a stream to be deleted is gone: a named stream goes from its file, the
// unnamed one takes the file's name with it.
void delete_node(Volume &volume, Node &node)
{
    // While the volume is locked there is no mounted library to delete through, so the stream or
    // name stays.
    if (!volume.ntfs)
        return;
    if (!node.stream.empty()) {
        (void)volume.ntfs->remove_stream(node.id, node.stream); // a refused removal leaves the stream as it was
        return;
    }
    // Looked at again at the last moment, since names may have come in after the deletion was
    // asked for. A directory that cannot be read is kept as well.
    if (node.directory) {
        auto empty = volume.ntfs->is_empty_directory(node.id);
        if (!empty || !*empty)
            return;
    }
    (void)volume.ntfs->remove(node.parent, node.id, node.name); // likewise for the file
}

} // namespace

// Maps the library's errno to what a Windows caller expects. Errors without a case of their own
// end up as a corrupt file, so a new errno from the library needs its case here to be told apart.
NTSTATUS status_of(int error)
{
    switch (error) {
    case ENOENT:
        return STATUS_OBJECT_NAME_NOT_FOUND;
    case EEXIST:
        return STATUS_OBJECT_NAME_COLLISION;
    case ENOSPC:
    case EFBIG:
        return STATUS_DISK_FULL;
    case ENOTEMPTY:
        return STATUS_DIRECTORY_NOT_EMPTY;
    case ENOTDIR:
        return STATUS_NOT_A_DIRECTORY;
    case EISDIR:
        return STATUS_FILE_IS_A_DIRECTORY;
    case EACCES:
    case EPERM:
        return STATUS_ACCESS_DENIED;
    case ENAMETOOLONG:
    case EILSEQ:
        return STATUS_OBJECT_NAME_INVALID;
    case ENOMEM:
        return STATUS_INSUFFICIENT_RESOURCES;
    case EROFS:
        return STATUS_MEDIA_WRITE_PROTECTED;
    case EINVAL:
        return STATUS_INVALID_PARAMETER;
    case EIO:
        return STATUS_IO_DEVICE_ERROR;
    default:
        return STATUS_FILE_CORRUPT_ERROR;
    }
}

void Volume::describe(PVPB mounted)
{
    mounted->SerialNumber = serial;
    show_label(*this);
}

NTSTATUS Volume::open_file(PIRP irp, const CreateRequest &request)
{
    return open_path(*this, irp, request, path_of(*this, IoGetCurrentIrpStackLocation(irp)->FileObject));
}

void Volume::clean_up_file(PFILE_OBJECT file)
{
    common::release_node(opens, nodes, file, [this](Node &node) {
        // A dismounted volume is left alone even when a deletion is pending.
        if (node.delete_pending && !dismounted)
            delete_node(*this, node);
    });
}

// libntfs-3g lets go of the volume while it is locked, so that what the locker writes to the
// device is not overwritten by what libntfs-3g still holds.
Result<void> Volume::prepare_lock()
{
    // The reset unmounts, so the library's last writes are made before the lock is granted. From
    // here on ntfs is null, and code that uses it has to allow for that.
    ntfs.reset();
    return {};
}

// Mounts afresh because the locker may have rewritten the volume, so nothing held from the earlier
// mount can be relied on. On failure ntfs stays null and sectors remains for another attempt.
bool Volume::take_back_after_unlock()
{
    auto mounted = lib::Volume::mount(*sectors);
    if (!mounted)
        return false;
    ntfs = std::move(*mounted);
    return true;
}

// Every request wrote what it changed; what libntfs-3g writes as it lets go is not needed.
void Volume::unloading()
{
    sectors->detach();
}

NTSTATUS Volume::flush_buffers(PIRP irp, common::VolumeGuard &)
{
    // Goes to the sectors and not to the library, so a flush also works while ntfs is null.
    return complete(irp, sectors->flush() ? STATUS_SUCCESS : STATUS_IO_DEVICE_ERROR);
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    return common::start_file_system(driver, ntfs_file_system);
}

} // namespace nt::fs::ntfs
