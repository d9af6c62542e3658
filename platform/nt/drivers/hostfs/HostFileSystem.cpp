/*
 * Serves host folders as Windows drives: attach_folder makes a device and a drive link for a
 * folder, and dispatch finds the volume behind a request through the device extension. An open is
 * resolved to a host path, created or checked by make_or_open, tested for sharing, and then opened
 * and truncated, so a sharing conflict destroys no data. Opens of one host path share a Node,
 * which counts them and holds their share access and pending deletion. Cleanup gives up the share
 * and deletes after the last one; close drops the OpenFile with its descriptor. DriverEntry must
 * run before attach_folder.
 */
#include "nt/drivers/hostfs/HostFolder.h"

#include "nt/Kernel.h"
#include "nt/drivers/hostfs/FileTimes.h"
#include "nt/drivers/hostfs/HostNames.h"
#include "nt/drivers/hostfs/HostVolume.h"
#include "nt/rtl/Upcase.h"
#include "nt/rtl/Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>

namespace nt::drivers::hostfs {
namespace {

// Either right makes the host descriptor read-write, and either is refused on a read-only file.
constexpr ACCESS_MASK data_write_rights = FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr mode_t new_file_mode = 0644;
constexpr mode_t new_directory_mode = 0755;
constexpr std::uint32_t fnv_offset_basis = 2166136261u;
constexpr std::uint32_t fnv_prime = 16777619u;

struct HostFs {
    PDRIVER_OBJECT driver = nullptr;
    std::mutex lock; // guards the volume list; never held while a volume's own lock is taken
    std::map<char16_t, std::unique_ptr<HostVolume>> volumes;
};

// Holds a value from DriverEntry to unload; attach_folder, detach_folder and attribute_store test
// for it before they touch the lock inside.
std::optional<HostFs> host_fs;

// Errors without a case of their own, EACCES and EIO among them, come out as access denied.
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

struct CreateRequest {
    ACCESS_MASK access;
    ULONG share;
    ULONG disposition;
    ULONG options;
    ULONG attributes;
};

// The path of the open below the volume: relative to the related open's when there is one.
std::u16string windows_path_of(HostVolume &volume, PFILE_OBJECT file)
{
    std::u16string name(rtl::view_of(file->FileName));
    if (!file->RelatedFileObject)
        return name;
    auto related = volume.files.find(file->RelatedFileObject);
    // A related file that is not in the table counts as the volume's root. With a base of \docs
    // and a name of a.txt the result is \docs\a.txt; an empty name means the related file itself.
    std::u16string base = related == volume.files.end() ? u"" : related->second->windows_path;
    if (name.empty())
        return base;
    return base + u"\\" + name;
}

// Nodes are held by pointer, so the reference stays good while other paths come and go in the map.
// A new node has no opens yet: the caller either counts one or calls forget_node_if_unused.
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
Result<ULONG_PTR> make_or_open(HostVolume &volume, const Resolved &target, const CreateRequest &request, bool &directory)
{
    bool wants_directory = request.options & FILE_DIRECTORY_FILE;
    if (!target.exists) {
        // The other dispositions, FILE_CREATE, FILE_OPEN_IF, FILE_OVERWRITE_IF and FILE_SUPERSEDE,
        // make what is missing.
        if (request.disposition == FILE_OPEN || request.disposition == FILE_OVERWRITE)
            return fail(STATUS_OBJECT_NAME_NOT_FOUND);
        if (wants_directory) {
            if (::mkdir(target.path.c_str(), new_directory_mode) != 0)
                return fail(status_of_errno(errno));
        } else {
            // O_EXCL turns a name that appeared on the host since resolve into a collision,
            // instead of reporting a file as created that was not. The descriptor is closed at
            // once because create opens the path again with the access asked for.
            int fd = ::open(target.path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, new_file_mode);
            if (fd < 0)
                return fail(status_of_errno(errno));
            ::close(fd);
        }
        directory = wants_directory;
        // A new file starts with the archive bit and a directory without it, so a plain directory
        // has nothing to store. The result of the write is dropped: the create succeeds even when
        // the attributes cannot be kept.
        ULONG kept = (request.attributes & kept_attributes) | (wants_directory ? 0 : FILE_ATTRIBUTE_ARCHIVE);
        if (kept)
            (void)volume.store.write(target.path, {kept, std::nullopt});
        return ULONG_PTR{FILE_CREATED};
    }
    if (request.disposition == FILE_CREATE)
        return fail(STATUS_OBJECT_NAME_COLLISION);
    struct stat status {};
    if (::stat(target.path.c_str(), &status) != 0)
        return fail(status_of_errno(errno));
    directory = S_ISDIR(status.st_mode);
    if (wants_directory && !directory)
        return fail(STATUS_NOT_A_DIRECTORY);
    if ((request.options & FILE_NON_DIRECTORY_FILE) && directory)
        return fail(STATUS_FILE_IS_A_DIRECTORY);
    // Nothing is truncated here. That is left to create, after the share check, since another open
    // may still forbid it.
    bool replaces = request.disposition == FILE_OVERWRITE || request.disposition == FILE_OVERWRITE_IF ||
                    request.disposition == FILE_SUPERSEDE;
    if (replaces && directory)
        return fail(STATUS_FILE_IS_A_DIRECTORY);
    WindowsMetadata metadata = volume.store.read(target.path);
    // A read-only file can be read, but not written, replaced or deleted on close. A file that
    // this same create has just made read-only returned further up, so its creator still gets to
    // write it.
    bool read_only = metadata.attributes & FILE_ATTRIBUTE_READONLY;
    if (read_only && ((request.access & data_write_rights) || replaces || (request.options & FILE_DELETE_ON_CLOSE)))
        return fail(STATUS_ACCESS_DENIED);
    if (request.disposition == FILE_SUPERSEDE)
        return ULONG_PTR{FILE_SUPERSEDED};
    return ULONG_PTR{replaces ? ULONG_PTR{FILE_OVERWRITTEN} : ULONG_PTR{FILE_OPENED}};
}

NTSTATUS create(HostVolume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PFILE_OBJECT file = stack->FileObject;
    // The top 8 bits of Options are the disposition and the rest the option flags: 0x01000040
    // gives 1, FILE_OPEN, and 0x40, FILE_NON_DIRECTORY_FILE.
    CreateRequest request{stack->Parameters.Create.SecurityContext->DesiredAccess, stack->Parameters.Create.ShareAccess,
                          stack->Parameters.Create.Options >> 24, stack->Parameters.Create.Options & FILE_VALID_OPTION_FLAGS,
                          stack->Parameters.Create.FileAttributes};
    std::lock_guard guard(volume.lock);
    auto open = std::make_unique<OpenFile>();
    open->access = request.access;
    open->windows_path = windows_path_of(volume, file);
    // Such an open has no node and no descriptor, so it takes no part in sharing and cleanup has
    // nothing to undo. Its entry in files still keeps detach_folder from removing the volume until
    // the close.
    if (open->windows_path.empty()) {
        // The volume itself, for its information and controls.
        file->FsContext2 = open.get();
        volume.files.emplace(file, std::move(open));
        return complete(irp, STATUS_SUCCESS, FILE_OPENED);
    }
    auto target = resolve(volume.root, open->windows_path);
    if (!target)
        return complete(irp, target.error());
    // Tested before make_or_open, so that a file waiting for its deletion is refused whatever the
    // disposition.
    if (target->exists) {
        auto busy = volume.nodes.find(target->path);
        if (busy != volume.nodes.end() && busy->second->delete_pending)
            return complete(irp, STATUS_DELETE_PENDING);
    }
    bool directory = false;
    auto made = make_or_open(volume, *target, request, directory);
    if (!made)
        return complete(irp, made.error());
    Node &node = node_for(volume, target->path);
    // TRUE also records this open in the share counts, so a failure after this point has to take
    // it out again with IoRemoveShareAccess.
    NTSTATUS shared = IoCheckShareAccess(request.access, request.share, file, &node.share, TRUE);
    if (!NT_SUCCESS(shared)) {
        forget_node_if_unused(volume, node);
        return complete(irp, shared);
    }
    int flags = O_CLOEXEC | (directory ? O_RDONLY | O_DIRECTORY : (request.access & data_write_rights) ? O_RDWR : O_RDONLY);
    // Truncating needs a writable descriptor, so a replacing open gets O_RDWR even when the
    // request asked for read access. make_or_open has already refused to replace a directory, so
    // these flags never meet O_DIRECTORY.
    if (*made == FILE_OVERWRITTEN || *made == FILE_SUPERSEDED)
        flags |= O_TRUNC | O_RDWR;
    open->fd = ::open(target->path.c_str(), flags);
    if (open->fd < 0) {
        // errno is read first, before the calls that undo the share can change it.
        NTSTATUS status = status_of_errno(errno);
        IoRemoveShareAccess(file, &node.share);
        forget_node_if_unused(volume, node);
        return complete(irp, status);
    }
    // Written after the host open has succeeded, so a failed one leaves the old attributes in
    // place.
    if (*made == FILE_OVERWRITTEN || *made == FILE_SUPERSEDED)
        (void)volume.store.write(target->path, {(request.attributes & kept_attributes) | FILE_ATTRIBUTE_ARCHIVE,
                                                std::nullopt});
    ++node.opens;
    open->node = &node;
    open->directory = directory;
    open->delete_on_close = request.options & FILE_DELETE_ON_CLOSE;
    file->FsContext = &node;
    // The raw pointer is taken before the move below empties the unique_ptr. From then on the map
    // owns the open, until close erases it.
    file->FsContext2 = open.get();
    volume.files.emplace(file, std::move(open));
    return complete(irp, STATUS_SUCCESS, *made);
}

// Deletion waits for the last open. With two opens of a file, one of them delete-on-close, the
// cleanup of that one takes opens from 2 to 1 and marks the node; new creates then get
// STATUS_DELETE_PENDING, and the cleanup of the other reaches 0 and removes the file.
NTSTATUS cleanup(HostVolume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    std::lock_guard guard(volume.lock);
    auto found = volume.files.find(file);
    if (found == volume.files.end() || !found->second->node)
        return complete(irp, STATUS_SUCCESS);
    OpenFile &open = *found->second;
    Node &node = *open.node;
    IoRemoveShareAccess(file, &node.share);
    if (open.delete_on_close)
        node.delete_pending = true;
    // Cleared because the node may be destroyed just below, while the OpenFile lives on until
    // close.
    open.node = nullptr;
    if (--node.opens == 0) {
        if (node.delete_pending) {
            int removed = open.directory ? ::rmdir(node.path.c_str()) : ::unlink(node.path.c_str());
            // When the host refuses, as for a directory that is not empty, the metadata stays and
            // the cleanup still reports success.
            if (removed == 0)
                volume.store.removed(node.path);
        }
        volume.nodes.erase(node.path);
    }
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS close(HostVolume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    std::lock_guard guard(volume.lock);
    // Destroys the OpenFile, whose destructor closes the host descriptor; cleanup left it open.
    volume.files.erase(file);
    return complete(irp, STATUS_SUCCESS);
}

// The system drive is never locked or dismounted; it only says it is mounted.
NTSTATUS file_system_control(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MinorFunction != IRP_MN_USER_FS_REQUEST)
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    switch (stack->Parameters.FileSystemControl.FsControlCode) {
    case FSCTL_IS_VOLUME_MOUNTED:
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_LOCK_VOLUME:
    case FSCTL_DISMOUNT_VOLUME:
        return complete(irp, STATUS_ACCESS_DENIED);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp)
{
    HostVolume &volume = volume_of(device);
    switch (IoGetCurrentIrpStackLocation(irp)->MajorFunction) {
    case IRP_MJ_CREATE:
        return create(volume, irp);
    case IRP_MJ_CLEANUP:
        return cleanup(volume, irp);
    case IRP_MJ_CLOSE:
        return close(volume, irp);
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
        return read_write(volume, irp);
    case IRP_MJ_QUERY_INFORMATION:
        return query_information(volume, irp);
    case IRP_MJ_SET_INFORMATION:
        return set_information(volume, irp);
    case IRP_MJ_DIRECTORY_CONTROL:
        return query_directory(volume, irp);
    case IRP_MJ_QUERY_VOLUME_INFORMATION:
        return query_volume(volume, irp);
    case IRP_MJ_FLUSH_BUFFERS:
        return complete(irp, STATUS_SUCCESS); // writes reach the host file as they complete
    case IRP_MJ_FILE_SYSTEM_CONTROL:
        return file_system_control(irp);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

std::u16string device_name_of(char16_t letter)
{
    return std::u16string(u"\\Device\\HostFolder") + letter;
}

std::u16string link_of(char16_t letter)
{
    return std::u16string(u"\\DosDevices\\") + letter + u':';
}

// The link goes first, so that the drive letter does not lead to a deleted device. The device
// extension holds a bare pointer to the volume, so the HostVolume has to be destroyed after this
// call, not before.
void remove_volume(HostVolume &volume)
{
    std::u16string link = link_of(volume.letter);
    // The lengths count bytes and no terminator: \DosDevices\D: has 14 characters, so both are 28.
    UNICODE_STRING name{static_cast<USHORT>(link.size() * sizeof(WCHAR)), static_cast<USHORT>(link.size() * sizeof(WCHAR)),
                        link.data()};
    (void)IoDeleteSymbolicLink(&name);
    IoDeleteDevice(volume.device);
}

void unload(PDRIVER_OBJECT)
{
    for (auto &[letter, volume] : host_fs->volumes)
        remove_volume(*volume);
    host_fs.reset();
}

} // namespace

// The request belongs to the I/O manager once it is completed, so the irp must not be touched
// after this call; callers pass on the returned status instead.
NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

ULONG attributes_of(const HostVolume &volume, const std::string &path, const struct stat &status)
{
    ULONG attributes = volume.store.read(path).attributes;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

LONGLONG creation_time_of(const HostVolume &volume, const std::string &path, const struct stat &status)
{
    // Without a stored creation time the host's modification time stands in, so the value moves
    // when such a file is written.
    return volume.store.read(path).creation_time.value_or(filetime_of(status.st_mtim));
}

// No device is made here; attach_folder makes one for each folder.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_QUERY_INFORMATION,
                        IRP_MJ_SET_INFORMATION, IRP_MJ_DIRECTORY_CONTROL, IRP_MJ_QUERY_VOLUME_INFORMATION,
                        IRP_MJ_FLUSH_BUFFERS, IRP_MJ_FILE_SYSTEM_CONTROL})
        driver->MajorFunction[major] = dispatch;
    driver->DriverUnload = unload;
    host_fs.emplace();
    host_fs->driver = driver;
    return STATUS_SUCCESS;
}

Result<void> attach_folder(char16_t letter, const std::filesystem::path &folder, AttributeStore store)
{
    if (!host_fs)
        return fail(STATUS_NO_SUCH_DEVICE);
    letter = rtl::upcase(letter);
    if (letter < u'A' || letter > u'Z')
        return fail(STATUS_INVALID_PARAMETER);
    // realpath allocates with malloc, hence free. It resolves symbolic links, so the volume keeps
    // its folder even if a link in the given path is changed later.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    struct stat status {};
    if (!real || ::stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode))
        return fail(STATUS_OBJECT_PATH_NOT_FOUND);
    std::lock_guard guard(host_fs->lock);
    if (host_fs->volumes.count(letter))
        return fail(STATUS_OBJECT_NAME_COLLISION);
    std::string root(real.get());
    auto volume = std::make_unique<HostVolume>(root, letter, store == AttributeStore::probe ? MetadataStore::probe(root) : store);
    // An FNV-1a hash of the root's bytes, so a folder gets the same serial each time it is
    // attached, whatever its letter. The cast keeps bytes above 0x7F from being sign-extended into
    // the high bits.
    volume->serial = fnv_offset_basis;
    for (char c : root)
        volume->serial = (volume->serial ^ static_cast<unsigned char>(c)) * fnv_prime;
    std::u16string device_name = device_name_of(letter);
    UNICODE_STRING name{static_cast<USHORT>(device_name.size() * sizeof(WCHAR)),
                        static_cast<USHORT>(device_name.size() * sizeof(WCHAR)), device_name.data()};
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS created = IoCreateDevice(host_fs->driver, sizeof(VolumeExtension), &name, FILE_DEVICE_DISK_FILE_SYSTEM, 0,
                                      FALSE, &device);
    if (!NT_SUCCESS(created))
        return fail(created);
    // Set before DO_DEVICE_INITIALIZING is cleared: from then on the device can be opened, and
    // dispatch follows this pointer at once.
    static_cast<VolumeExtension *>(device->DeviceExtension)->volume = volume.get();
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    volume->device = device;
    auto linked = Kernel::current().names().create_link(link_of(letter), device_name);
    if (!linked) {
        // The device has to be deleted by hand; the volume is not in the list yet and goes with
        // its unique_ptr.
        IoDeleteDevice(device);
        return linked;
    }
    host_fs->volumes.emplace(letter, std::move(volume));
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
        // Taken inside the list lock, so code that holds a volume's lock must not go for the list
        // lock. The scope ends before the erase below, which destroys this mutex with its volume.
        // File objects that are cleaned up but not yet closed still count as busy.
        std::lock_guard files(found->second->lock);
        if (!found->second->files.empty())
            return fail(STATUS_DEVICE_BUSY);
    }
    remove_volume(*found->second);
    host_fs->volumes.erase(found);
    return {};
}

// A letter with no attached folder gives the same answer as a driver that is not loaded: probe.
AttributeStore attribute_store(char16_t letter)
{
    if (!host_fs)
        return AttributeStore::probe;
    std::lock_guard guard(host_fs->lock);
    auto found = host_fs->volumes.find(rtl::upcase(letter));
    return found == host_fs->volumes.end() ? AttributeStore::probe : found->second->store.kind();
}

} // namespace nt::drivers::hostfs
