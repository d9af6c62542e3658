/*
 * Attaches host folders as lettered volumes and carries their files from create to cleanup.
 * attach_folder makes a volume with its device and drive link, and detach_folder takes it away
 * once nothing on it is open; both need DriverEntry to have set up host_fs. A create resolves the
 * Windows path, holds the parent folder, makes or checks the file, claims share access and only
 * then opens a descriptor. Opens of one host path share a Node, which holds their share access,
 * their count and the pending delete, and clean_up_file undoes what the create claimed.
 */
#include "nt/fs/hostfs/HostFolder.h"

#include "base/PrivateFiles.h"
#include "nt/BuiltInDrivers.h"
#include "nt/Kernel.h"
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/hostfs/FileTimes.h"
#include "nt/fs/hostfs/HeldFolder.h"
#include "nt/fs/hostfs/HostNames.h"
#include "nt/fs/hostfs/HostVolume.h"
#include "nt/rtl/Upcase.h"
#include "nt/rtl/Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>

namespace nt::fs::hostfs {
namespace {

constexpr std::uint32_t fnv_offset_basis = 2166136261u;
constexpr std::uint32_t fnv_prime = 16777619u;

struct HostFs {
    PDRIVER_OBJECT driver = nullptr;
    std::mutex lock; // guards the volume list; taken before a volume's own lock, never after it
    std::map<char16_t, HostVolume *> volumes; // each owned by its device
};

constexpr common::FileSystem host_folder_system{};
const BuiltInDriverRegistration registration{{u"\\FileSystem\\HostFs", DriverEntry, StartStage::file_system}};

// Empty until DriverEntry succeeds and again after unload; attach_folder, detach_folder and
// attribute_store test it before they touch the lock inside.
std::optional<HostFs> host_fs;

// Errors with no closer match, such as EACCES or ELOOP, come out as access denied.
NTSTATUS status_of_errno(int error)
{
    switch (error) {
    case ENOENT:
        return STATUS_OBJECT_NAME_NOT_FOUND;
    case ENOTDIR:
        return STATUS_OBJECT_PATH_NOT_FOUND;
    case EEXIST:
        return STATUS_OBJECT_NAME_COLLISION;
    case ENOSPC:
        return STATUS_DISK_FULL;
    case ENOTEMPTY:
        return STATUS_DIRECTORY_NOT_EMPTY;
    case EISDIR:
        return STATUS_FILE_IS_A_DIRECTORY;
    default:
        return STATUS_ACCESS_DENIED;
    }
}

using CreateRequest = common::CreateRequest;

// The path of the open below the volume: relative to the related open's when there is one.
std::u16string windows_path_of(HostVolume &volume, PFILE_OBJECT file)
{
    // Without a related file object the lookup finds nothing, and the name is taken as it stands,
    // from the volume's root.
    auto related = volume.files.find(file->RelatedFileObject);
    return common::path_of_create(file, related == volume.files.end() ? nullptr : &related->second->windows_path);
}

// Gives the one Node of a host path, making it on first use. A new node has no opens yet, so a
// caller that fails before counting its own must pass it to forget_node_if_unused, or an unused
// entry stays in the map.
Node &node_for(HostVolume &volume, const std::string &path)
{
    auto &slot = volume.nodes[path];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->path = path;
    }
    return *slot;
}

void forget_node_if_unused(HostVolume &volume, Node &node)
{
    if (node.opens == 0)
        volume.nodes.erase(node.path);
}

// Creates what the disposition asks for, or tells why not; gives the create's information value.
// What is new is made in the folder held open, never through a link under its name.
Result<ULONG_PTR> make_or_open(HostVolume &volume, const Resolved &target, const HeldFolder &place,
                               const CreateRequest &request, bool &directory)
{
    bool wants_directory = request.options & FILE_DIRECTORY_FILE;
    if (!target.exists) {
        // These two dispositions need a file that is there; the others go on to create one.
        if (request.disposition == FILE_OPEN || request.disposition == FILE_OVERWRITE)
            return fail(STATUS_OBJECT_NAME_NOT_FOUND);
        if (wants_directory) {
            // What a program files on a machine drive is its owner's, as the rest of the machine is.
            if (::mkdirat(place.folder.get(), place.name.c_str(), platform::private_folder_mode) != 0)
                return fail(status_of_errno(errno));
        } else {
            // O_EXCL makes the call fail if anything took the name since it was resolved, a link
            // included, so an existing file is never mistaken for a new one.
            HostDescriptor made(::openat(place.folder.get(), place.name.c_str(),
                                         O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                         platform::private_file_mode));
            // The mode once more on what was made, so no umask leaves the owner's own bits out.
            if (!made || ::fchmod(made.get(), platform::private_file_mode) != 0)
                return fail(status_of_errno(errno));
        }
        directory = wants_directory;
        // A new file is marked for archiving, so it always has something to keep; a new folder
        // asked for without kept attributes writes nothing to the store.
        ULONG kept = (request.attributes & kept_attributes) | (wants_directory ? 0 : FILE_ATTRIBUTE_ARCHIVE);
        if (kept)
            (void)volume.store.write(target.path, {kept, std::nullopt, {}});
        return ULONG_PTR{FILE_CREATED};
    }
    struct stat status {};
    if (::stat(target.path.c_str(), &status) != 0)
        return fail(status_of_errno(errno));
    directory = S_ISDIR(status.st_mode);
    bool read_only = volume.store.read(target.path).attributes & FILE_ATTRIBUTE_READONLY;
    // Leaves with the error when the request does not suit what exists. Nothing has been changed
    // by then.
    PLATFORM_TRY(common::check_existing(request, directory, read_only));
    // Only reports what is to happen. The old contents are still there; open_path reads this value
    // and has open_in cut the file after the share check.
    if (request.disposition == FILE_SUPERSEDE)
        return ULONG_PTR{FILE_SUPERSEDED};
    return ULONG_PTR{common::replaces(request) ? ULONG_PTR{FILE_OVERWRITTEN} : ULONG_PTR{FILE_OPENED}};
}

// Opens the name in its held folder. A link under the name was found to stay inside when the path
// was resolved; what the open reached is checked again, before a replaced file is cut short, so a
// link retargeted meanwhile neither leads out nor truncates what is outside.
Result<int> open_in(const HostVolume &volume, const HeldFolder &place, int flags, bool truncate)
{
    HostDescriptor opened(::openat(place.folder.get(), place.name.c_str(), flags));
    if (!opened)
        return fail(status_of_errno(errno));
    if (!opened_inside(volume.root, opened.get()))
        return fail(STATUS_ACCESS_DENIED);
    if (truncate && ::ftruncate(opened.get(), 0) != 0)
        return fail(status_of_errno(errno));
    // Gives the descriptor up to the caller, which must close it from now on. On the failures
    // above, the holder closes it by itself.
    return opened.release();
}

// Runs a create from name to registered open. The order matters: share access is settled before
// the descriptor is opened, so a request refused for sharing never empties a file someone else is
// using. Each failure after the share check has to give back the share access and the node.
NTSTATUS open_path(HostVolume &volume, PIRP irp, const CreateRequest &request)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    auto open = std::make_unique<OpenFile>();
    open->access = request.access;
    open->windows_path = windows_path_of(volume, file);
    if (open->windows_path.empty()) {
        // The volume itself, for its information and controls.
        file->FsContext2 = open.get();
        // This open has no node, which is how clean_up_file and read_write tell it from a file. It
        // still counts in files, so it keeps the volume from being detached.
        volume.files.emplace(file, std::move(open));
        return complete(irp, STATUS_SUCCESS, FILE_OPENED);
    }
    auto target = resolve(volume.root, open->windows_path);
    if (!target)
        return complete(irp, target.error());
    // A file waiting for its last open to go takes no new ones, or the delete might never come.
    if (target->exists) {
        auto busy = volume.nodes.find(target->path);
        if (busy != volume.nodes.end() && busy->second->delete_pending)
            return complete(irp, STATUS_DELETE_PENDING);
    }
    HeldFolder place = hold_folder_of(volume.root, target->path);
    if (!place.folder)
        return complete(irp, STATUS_ACCESS_DENIED);
    bool directory = false;
    auto made = make_or_open(volume, *target, place, request, directory);
    if (!made)
        return complete(irp, made.error());
    Node &node = node_for(volume, target->path);
    // TRUE records this open's access in the node when it is compatible with the others, which is
    // why a later failure has to call IoRemoveShareAccess.
    NTSTATUS shared = IoCheckShareAccess(request.access, request.share, file, &node.share, TRUE);
    if (!NT_SUCCESS(shared)) {
        forget_node_if_unused(volume, node);
        return complete(irp, shared);
    }
    // True only for an existing file whose contents go; a file just created reports FILE_CREATED
    // and is empty already. The creation time kept for a replaced file is dropped below, so it
    // then shows the host's last write time.
    bool replaces = *made == FILE_OVERWRITTEN || *made == FILE_SUPERSEDED;
    // Replacing needs a writable descriptor for ftruncate even if the caller asked only to read,
    // so FILE_OVERWRITE with read access opens O_RDWR. A folder is opened read-only whatever
    // access was asked, as the host refuses to open one for writing.
    int flags = O_CLOEXEC | (directory ? O_RDONLY | O_DIRECTORY : (request.access & common::data_write_rights) || replaces ? O_RDWR : O_RDONLY);
    auto fd = open_in(volume, place, flags, replaces);
    if (!fd) {
        IoRemoveShareAccess(file, &node.share);
        forget_node_if_unused(volume, node);
        return complete(irp, fd.error());
    }
    open->fd = *fd;
    // An overwritten file keeps its security, as Windows keeps it.
    if (replaces)
        (void)volume.store.write(target->path, {(request.attributes & kept_attributes) | FILE_ATTRIBUTE_ARCHIVE,
                                                std::nullopt, volume.store.read(target->path).security});
    // Nothing below fails, so the open is counted only here; the failure paths above rely on the
    // count leaving it out.
    ++node.opens;
    open->node = &node;
    open->directory = directory;
    open->delete_on_close = request.options & FILE_DELETE_ON_CLOSE;
    file->FsContext = &node;
    // Taken before the move on the next line empties the pointer. The OpenFile itself stays at the
    // same address.
    file->FsContext2 = open.get();
    volume.files.emplace(file, std::move(open));
    return complete(irp, STATUS_SUCCESS, *made);
}

std::u16string device_name_of(char16_t letter)
{
    return std::u16string(u"\\Device\\HostFolder") + letter;
}

std::u16string link_of(char16_t letter)
{
    return std::u16string(u"\\DosDevices\\") + letter + u':';
}

void unload(PDRIVER_OBJECT driver)
{
    common::unload_file_system(driver);
    host_fs.reset();
}

} // namespace

ShownMetadata shown_metadata_of(const HostVolume &volume, const std::string &path, const struct stat &status)
{
    return shown_metadata_of(volume.store.read(path), status);
}

// FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in just when nothing else is set: a
// plain file with nothing kept shows it, a folder shows FILE_ATTRIBUTE_DIRECTORY, and a read-only
// file shows only its read-only bit.
ShownMetadata shown_metadata_of(const WindowsMetadata &kept, const struct stat &status)
{
    ULONG attributes = kept.attributes;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    return {attributes ? attributes : FILE_ATTRIBUTE_NORMAL, kept.creation_time.value_or(filetime_of(status.st_mtim))};
}

HostVolume::~HostVolume()
{
    // Set only once this volume's own link was made. When attach_folder fails at the link because
    // the name is taken, the volume is destroyed without removing a link that belongs to something
    // else.
    if (!linked)
        return;
    std::u16string link = link_of(letter);
    // Lengths are in bytes without a terminator: "\DosDevices\C:" is 14 characters, so 28.
    UNICODE_STRING name{static_cast<USHORT>(link.size() * sizeof(WCHAR)), static_cast<USHORT>(link.size() * sizeof(WCHAR)),
                        link.data()};
    (void)IoDeleteSymbolicLink(&name);
}

NTSTATUS HostVolume::open_file(PIRP irp, const CreateRequest &request)
{
    return open_path(*this, irp, request);
}

// Ends one open's hold on its file and removes the file if this was the last open and a delete is
// pending. The entry stays in files with its node cleared, so a second call for the same file
// object does nothing.
void HostVolume::clean_up_file(PFILE_OBJECT file)
{
    auto found = files.find(file);
    if (found == files.end() || !found->second->node)
        return;
    OpenFile &open = *found->second;
    Node &node = *open.node;
    IoRemoveShareAccess(file, &node.share);
    // Takes effect only now: until this open is cleaned up, others may still open the file.
    // Afterwards creates get STATUS_DELETE_PENDING while other opens remain.
    if (open.delete_on_close)
        node.delete_pending = true;
    open.node = nullptr;
    if (--node.opens == 0) {
        if (node.delete_pending) {
            int removed = open.directory ? ::rmdir(node.path.c_str()) : ::unlink(node.path.c_str());
            // If the host refuses, the file remains and so does what was kept of it.
            if (removed == 0)
                store.removed(node.path);
        }
        // Destroys the node, so neither node nor its path may be used after this.
        nodes.erase(node.path);
    }
}

NTSTATUS HostVolume::flush_buffers(PIRP irp, common::VolumeGuard &)
{
    return complete(irp, STATUS_SUCCESS); // writes reach the host file as they complete
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    NTSTATUS status = common::start_file_system(driver, host_folder_system);
    if (!NT_SUCCESS(status))
        return status;
    driver->DriverUnload = unload;
    host_fs.emplace();
    host_fs->driver = driver;
    return STATUS_SUCCESS;
}

// Builds the volume in steps that can be undone: device first, then the drive link, then the entry
// in the list. A volume found in the list therefore has both its device and its link.
Result<void> attach_folder(char16_t letter, const std::filesystem::path &folder, AttributeStore store,
                           std::u16string_view label)
{
    if (!host_fs)
        return fail(STATUS_NO_SUCH_DEVICE);
    // Upcased before it serves as a key, so 'd' and 'D' name the same volume; detach_folder and
    // attribute_store do the same.
    letter = rtl::upcase(letter);
    if (letter < u'A' || letter > u'Z')
        return fail(STATUS_INVALID_PARAMETER);
    // Resolves links and relative parts, so the root is the real, absolute path that checks for
    // lying inside can compare with. realpath allocates the result with malloc, hence std::free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    struct stat status {};
    if (!real || ::stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode))
        return fail(STATUS_OBJECT_PATH_NOT_FOUND);
    // Held to the end, so two calls cannot both find the same letter free.
    std::lock_guard guard(host_fs->lock);
    if (host_fs->volumes.count(letter))
        return fail(STATUS_OBJECT_NAME_COLLISION);
    std::string root(real.get());
    auto volume = std::make_unique<HostVolume>(root, letter, store == AttributeStore::probe ? MetadataStore::probe(root) : store);
    volume->label = label;
    // An FNV-1a hash of the root path: the same folder gets the same serial number each time it is
    // attached, with nothing stored.
    volume->serial = fnv_offset_basis;
    for (char c : root)
        volume->serial = (volume->serial ^ static_cast<unsigned char>(c)) * fnv_prime;
    std::u16string device_name = device_name_of(letter);
    UNICODE_STRING name{static_cast<USHORT>(device_name.size() * sizeof(WCHAR)),
                        static_cast<USHORT>(device_name.size() * sizeof(WCHAR)), device_name.data()};
    // Kept because the volume is moved into its device below; the pointer stays good until that
    // device is deleted.
    HostVolume *attached = volume.get();
    auto device = common::attach_volume(host_fs->driver, host_folder_system, std::move(volume), &name);
    if (!device)
        return fail(device.error());
    attached->device = *device;
    auto linked = Kernel::current().names().create_link(link_of(letter), device_name);
    if (!linked) {
        // Deleting the device destroys the volume with it, so attached must not be used after
        // this.
        common::delete_volume(*device);
        return linked;
    }
    attached->linked = true;
    host_fs->volumes.emplace(letter, attached);
    return {};
}

Result<void> detach_folder(char16_t letter)
{
    if (!host_fs)
        return fail(STATUS_NO_SUCH_DEVICE);
    std::lock_guard guard(host_fs->lock);
    auto found = host_fs->volumes.find(rtl::upcase(letter));
    if (found == host_fs->volumes.end())
        return fail(STATUS_NO_SUCH_DEVICE);
    {
        // The inner block lets go of the volume's lock before delete_volume, since the lock is
        // part of the volume and would otherwise be destroyed while held. The list lock is taken
        // first, in the order HostFs asks for.
        std::lock_guard files(found->second->lock);
        if (!found->second->files.empty())
            return fail(STATUS_DEVICE_BUSY);
    }
    common::delete_volume(found->second->device);
    host_fs->volumes.erase(found);
    return {};
}

// Gives the store a volume settled on when attached, which for a probed one is what the probe
// chose. A letter with no volume gives probe, the value that leaves the choice open.
AttributeStore attribute_store(char16_t letter)
{
    if (!host_fs)
        return AttributeStore::probe;
    std::lock_guard guard(host_fs->lock);
    auto found = host_fs->volumes.find(rtl::upcase(letter));
    return found == host_fs->volumes.end() ? AttributeStore::probe : found->second->store.kind();
}

} // namespace nt::fs::hostfs
