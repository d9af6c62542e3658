#include "nt/fs/ntfs/NtfsFileSystem.h"

#include "nt/drivers/SendControl.h"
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

constexpr const WCHAR control_device_name[] = u"\\Ntfs";
constexpr u32 default_sector_size = 512;
constexpr std::size_t oem_id_offset = 3;
constexpr char oem_id[] = "NTFS    ";
constexpr std::size_t oem_id_length = sizeof oem_id - 1;
constexpr std::size_t serial_offset = 0x48;
constexpr ACCESS_MASK data_write_rights = FILE_WRITE_DATA | FILE_APPEND_DATA;

Volume *volume_of(PDEVICE_OBJECT device)
{
    return static_cast<Volume *>(device->DeviceExtension);
}

void delete_volume(PDEVICE_OBJECT device)
{
    volume_of(device)->~Volume();
    IoDeleteDevice(device);
}

Result<u64> device_length(PDEVICE_OBJECT target)
{
    GET_LENGTH_INFORMATION length{};
    NTSTATUS status = drivers::send_control(target, nullptr, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length);
    if (!NT_SUCCESS(status))
        return fail(status);
    return static_cast<u64>(length.Length.QuadPart);
}

struct Recognised {
    std::unique_ptr<DeviceSectors> sectors;
    std::unique_ptr<lib::Volume> ntfs;
    ULONG serial;
};

// The boot sector names NTFS and libntfs-3g mounts what it describes; anything else is left to
// the next file system.
Result<Recognised> recognise(PDEVICE_OBJECT target)
{
    u32 sector_size = target->SectorSize ? target->SectorSize : default_sector_size;
    auto length = device_length(target);
    if (!length || *length < sector_size)
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    auto sectors = std::make_unique<DeviceSectors>(target, sector_size, *length);
    std::vector<u8> boot(sector_size);
    if (!sectors->read_sectors(0, 1, boot.data()) ||
        std::memcmp(boot.data() + oem_id_offset, oem_id, oem_id_length) != 0)
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    u64 serial = 0;
    std::memcpy(&serial, boot.data() + serial_offset, sizeof serial);
    auto mounted = lib::Volume::mount(*sectors);
    if (!mounted)
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    // Windows shows the low half of NTFS's 64-bit serial.
    return Recognised{std::move(sectors), std::move(*mounted), static_cast<ULONG>(serial)};
}

NTSTATUS mount(PDEVICE_OBJECT control, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PVPB vpb = stack->Parameters.MountVolume.Vpb;
    PDEVICE_OBJECT target = stack->Parameters.MountVolume.DeviceObject;
    auto recognised = recognise(target);
    if (!recognised)
        return complete(irp, recognised.error());
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(control->DriverObject, sizeof(Volume), nullptr, FILE_DEVICE_DISK_FILE_SYSTEM, 0,
                                     FALSE, &device);
    if (!NT_SUCCESS(status))
        return complete(irp, status);
    auto *volume = new (device->DeviceExtension) Volume;
    volume->vpb = vpb;
    volume->target = target;
    volume->sectors = std::move(recognised->sectors);
    volume->ntfs = std::move(recognised->ntfs);
    volume->serial = recognised->serial;
    volume->label = volume->ntfs->label();
    // Requests of the volume itself pass down as they came, with the buffers the device expects.
    device->Flags |= target->Flags & (DO_BUFFERED_IO | DO_DIRECT_IO);
    device->StackSize = static_cast<CCHAR>(target->StackSize + 1);
    device->AlignmentRequirement = target->AlignmentRequirement;
    device->SectorSize = static_cast<USHORT>(volume->sectors->sector_size());
    device->Vpb = nullptr;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    vpb->SerialNumber = volume->serial;
    show_label(*volume);
    vpb->DeviceObject = device;
    return complete(irp, STATUS_SUCCESS);
}

struct CreateRequest {
    ACCESS_MASK access;
    ULONG share;
    ULONG disposition;
    ULONG options;
    ULONG attributes;
};

std::u16string path_of(Volume &volume, PFILE_OBJECT file)
{
    std::u16string name(rtl::view_of(file->FileName));
    if (!file->RelatedFileObject)
        return name;
    auto related = volume.opens.find(file->RelatedFileObject);
    std::u16string base = related == volume.opens.end() ? u"" : related->second->path;
    if (name.empty())
        return base;
    return base + u"\\" + name;
}

std::u16string joined(const std::vector<std::u16string> &components)
{
    std::u16string path;
    for (const auto &component : components)
        path += u"\\" + component;
    return path;
}

NTSTATUS open_volume(Volume &volume, PIRP irp, const CreateRequest &request)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    if (request.disposition != FILE_OPEN && request.disposition != FILE_OPEN_IF)
        return complete(irp, STATUS_ACCESS_DENIED);
    NTSTATUS status = IoCheckShareAccess(request.access, request.share, file, &volume.volume_share, TRUE);
    if (!NT_SUCCESS(status))
        return complete(irp, status);
    auto open = std::make_unique<OpenFile>();
    open->access = request.access;
    file->FsContext = &volume;
    file->FsContext2 = open.get();
    volume.opens.emplace(file, std::move(open));
    ++volume.handles;
    ++volume.files;
    return complete(irp, STATUS_SUCCESS, FILE_OPENED);
}

bool replaces(ULONG disposition)
{
    return disposition == FILE_OVERWRITE || disposition == FILE_OVERWRITE_IF || disposition == FILE_SUPERSEDE;
}

// What the disposition does to a stream that is there; gives the create's information value.
Result<ULONG_PTR> open_existing(Volume &volume, Node &node, const lib::FileInfo &info, const CreateRequest &request)
{
    bool directory = node.directory && node.stream.empty();
    if (request.disposition == FILE_CREATE)
        return fail(STATUS_OBJECT_NAME_COLLISION);
    if ((request.options & FILE_DIRECTORY_FILE) && !directory)
        return fail(STATUS_NOT_A_DIRECTORY);
    if ((request.options & FILE_NON_DIRECTORY_FILE) && directory)
        return fail(STATUS_FILE_IS_A_DIRECTORY);
    if (replaces(request.disposition) && directory)
        return fail(STATUS_FILE_IS_A_DIRECTORY);
    bool read_only = !node.directory && (info.attributes & FILE_ATTRIBUTE_READONLY);
    if (read_only &&
        ((request.access & data_write_rights) || replaces(request.disposition) || (request.options & FILE_DELETE_ON_CLOSE)))
        return fail(STATUS_ACCESS_DENIED);
    if (node.is_root && (request.options & FILE_DELETE_ON_CLOSE))
        return fail(STATUS_CANNOT_DELETE);
    if (!replaces(request.disposition))
        return ULONG_PTR{FILE_OPENED};
    if (auto emptied = volume.ntfs->resize(node.id, node.stream, 0); !emptied)
        return fail_with(emptied);
    if (node.stream.empty()) {
        auto attributes = (request.attributes & lib::settable_attributes) | lib::attribute_archive;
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
    if (found.found)
        return found.found->id;
    std::uint32_t attributes = request.attributes & lib::settable_attributes;
    if (!directory)
        attributes |= lib::attribute_archive;
    auto created = volume.ntfs->create(found.parent, found.name, directory, attributes);
    if (!created)
        return fail_with(created);
    found.found = lib::Found{*created, found.name};
    return *created;
}

NTSTATUS open_path(Volume &volume, PIRP irp, const CreateRequest &request, const std::u16string &full_path)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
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
        if (!missing && !path->stream.empty()) {
            auto present = volume.ntfs->has_stream(found->found->id, path->stream);
            if (!present)
                return complete(irp, status_of(present.error()));
            missing = !*present;
        }
        if (missing) {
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
    auto info = volume.ntfs->info(id, path->stream);
    if (!info)
        return complete(irp, status_of(info.error()));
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
        node->name = found->root ? u"" : found->found->name;
        node->stream = path->stream;
        node->is_root = found->root;
        node->directory = info->directory;
        existing = volume.nodes.emplace(key, std::move(node)).first;
    }
    Node &node = *existing->second;
    auto forget = [&] {
        if (node.opens == 0)
            volume.nodes.erase(key);
    };
    if (information == FILE_OPENED) {
        // Sharing is decided before anything of the file changes.
        NTSTATUS shared = IoCheckShareAccess(request.access, request.share, file, &node.share, FALSE);
        if (!NT_SUCCESS(shared)) {
            forget();
            return complete(irp, shared);
        }
        auto opened = open_existing(volume, node, *info, request);
        if (!opened) {
            forget();
            return complete(irp, opened.error());
        }
        information = *opened;
    }
    IoSetShareAccess(request.access, request.share, file, &node.share);
    ++node.opens;
    auto open = std::make_unique<OpenFile>();
    open->node = &node;
    open->access = request.access;
    open->delete_on_close = request.options & FILE_DELETE_ON_CLOSE;
    open->path = joined(path->components);
    file->FsContext = &node;
    file->FsContext2 = open.get();
    volume.opens.emplace(file, std::move(open));
    ++volume.handles;
    ++volume.files;
    return complete(irp, STATUS_SUCCESS, information);
}

NTSTATUS create(Volume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PFILE_OBJECT file = stack->FileObject;
    CreateRequest request{stack->Parameters.Create.SecurityContext->DesiredAccess, stack->Parameters.Create.ShareAccess,
                          stack->Parameters.Create.Options >> 24, stack->Parameters.Create.Options & FILE_VALID_OPTION_FLAGS,
                          stack->Parameters.Create.FileAttributes};
    std::lock_guard guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    if (volume.locked_by)
        return complete(irp, STATUS_ACCESS_DENIED);
    if (file->FileName.Length == 0 && !file->RelatedFileObject)
        return open_volume(volume, irp, request);
    if (!volume.ntfs)
        return complete(irp, STATUS_VOLUME_DISMOUNTED); // let go of at shutdown
    return open_path(volume, irp, request, path_of(volume, file));
}

// The last handle of a stream to be deleted is gone: a named stream goes from its file, the
// unnamed one takes the file's name with it.
void delete_node(Volume &volume, Node &node)
{
    if (!volume.ntfs)
        return;
    if (!node.stream.empty()) {
        (void)volume.ntfs->remove_stream(node.id, node.stream); // a refused removal leaves the stream as it was
        return;
    }
    if (node.directory) {
        auto empty = volume.ntfs->is_empty_directory(node.id);
        if (!empty || !*empty)
            return;
    }
    (void)volume.ntfs->remove(node.parent, node.id, node.name); // likewise for the file
}

NTSTATUS cleanup(Volume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    std::lock_guard guard(volume.lock);
    --volume.handles;
    if (volume.locked_by == file) {
        volume.locked_by = nullptr;
        volume.vpb->Flags &= ~VPB_LOCKED;
    }
    auto found = volume.opens.find(file);
    if (found == volume.opens.end())
        return complete(irp, STATUS_SUCCESS);
    OpenFile &open = *found->second;
    if (!open.node) {
        IoRemoveShareAccess(file, &volume.volume_share);
        return complete(irp, STATUS_SUCCESS);
    }
    Node &node = *open.node;
    open.node = nullptr;
    IoRemoveShareAccess(file, &node.share);
    if (open.delete_on_close && !node.is_root)
        node.delete_pending = true;
    if (--node.opens == 0) {
        NodeKey key = node.key;
        if (node.delete_pending && !volume.dismounted)
            delete_node(volume, node);
        volume.nodes.erase(key);
    }
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS close(PDEVICE_OBJECT device, Volume &volume, PIRP irp)
{
    bool last_of_dismounted = false;
    {
        std::lock_guard guard(volume.lock);
        volume.opens.erase(IoGetCurrentIrpStackLocation(irp)->FileObject);
        last_of_dismounted = --volume.files == 0 && volume.dismounted;
    }
    complete(irp, STATUS_SUCCESS);
    if (last_of_dismounted)
        delete_volume(device);
    return STATUS_SUCCESS;
}

NTSTATUS user_request(Volume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PFILE_OBJECT file = stack->FileObject;
    std::unique_lock guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    switch (stack->Parameters.FileSystemControl.FsControlCode) {
    case FSCTL_LOCK_VOLUME:
        if (volume.locked_by || volume.handles > 1)
            return complete(irp, STATUS_ACCESS_DENIED);
        // libntfs-3g lets go of the volume while it is locked, so that what the locker writes
        // to the device is not overwritten by what libntfs-3g still holds.
        volume.ntfs.reset();
        volume.locked_by = file;
        volume.vpb->Flags |= VPB_LOCKED;
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_UNLOCK_VOLUME: {
        if (volume.locked_by != file)
            return complete(irp, STATUS_NOT_LOCKED);
        volume.locked_by = nullptr;
        volume.vpb->Flags &= ~VPB_LOCKED;
        auto mounted = lib::Volume::mount(*volume.sectors);
        if (!mounted) {
            // What the locker left is no NTFS any more: the volume goes, the next open mounts anew.
            volume.dismounted = true;
            guard.unlock();
            io::detach_vpb(volume.vpb);
            return complete(irp, STATUS_SUCCESS);
        }
        volume.ntfs = std::move(*mounted);
        return complete(irp, STATUS_SUCCESS);
    }
    case FSCTL_DISMOUNT_VOLUME:
        volume.ntfs.reset(); // written out whether or not the device still takes writes
        volume.dismounted = true;
        volume.locked_by = nullptr;
        guard.unlock();
        io::detach_vpb(volume.vpb);
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_IS_VOLUME_MOUNTED:
        return complete(irp, STATUS_SUCCESS);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

bool is_volume_open(Volume &volume, PFILE_OBJECT file)
{
    auto found = volume.opens.find(file);
    return found != volume.opens.end() && !found->second->node;
}

// Requests of the volume itself and device controls reach the device below.
NTSTATUS pass_down(Volume &volume, PIRP irp)
{
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(volume.target, irp);
}

NTSTATUS file_request(Volume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    std::unique_lock guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    if (volume.locked_by && volume.locked_by != stack->FileObject)
        return complete(irp, STATUS_ACCESS_DENIED);
    bool whole_volume = is_volume_open(volume, stack->FileObject);
    if (stack->MajorFunction == IRP_MJ_DEVICE_CONTROL ||
        (whole_volume && (stack->MajorFunction == IRP_MJ_READ || stack->MajorFunction == IRP_MJ_WRITE))) {
        guard.unlock();
        return pass_down(volume, irp);
    }
    if (!volume.ntfs)
        return complete(irp, STATUS_ACCESS_DENIED); // locked: only the volume's own sectors are served
    switch (stack->MajorFunction) {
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
    case IRP_MJ_SET_VOLUME_INFORMATION:
        return set_volume(volume, irp);
    case IRP_MJ_FLUSH_BUFFERS:
        return complete(irp, volume.sectors->flush() ? STATUS_SUCCESS : STATUS_IO_DEVICE_ERROR);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

// At shutdown every volume is unmounted while the disks below still take writes; the volumes
// serve no file from here on.
NTSTATUS shut_down(PDEVICE_OBJECT control, PIRP irp)
{
    for (PDEVICE_OBJECT device = control->DriverObject->DeviceObject; device; device = device->NextDevice) {
        if (!device->DeviceExtension)
            continue;
        Volume &volume = *volume_of(device);
        std::lock_guard guard(volume.lock);
        volume.ntfs.reset();
    }
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (!device->DeviceExtension) {
        // The control device: mount requests, and opens of the file system itself.
        if (stack->MajorFunction == IRP_MJ_FILE_SYSTEM_CONTROL && stack->MinorFunction == IRP_MN_MOUNT_VOLUME)
            return mount(device, irp);
        if (stack->MajorFunction == IRP_MJ_SHUTDOWN)
            return shut_down(device, irp);
        if (stack->MajorFunction == IRP_MJ_CREATE || stack->MajorFunction == IRP_MJ_CLEANUP ||
            stack->MajorFunction == IRP_MJ_CLOSE)
            return complete(irp, STATUS_SUCCESS);
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
    Volume &volume = *volume_of(device);
    switch (stack->MajorFunction) {
    case IRP_MJ_CREATE:
        return create(volume, irp);
    case IRP_MJ_CLEANUP:
        return cleanup(volume, irp);
    case IRP_MJ_CLOSE:
        return close(device, volume, irp);
    case IRP_MJ_FILE_SYSTEM_CONTROL:
        if (stack->MinorFunction == IRP_MN_USER_FS_REQUEST)
            return user_request(volume, irp);
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    default:
        return file_request(volume, irp);
    }
}

void unload(PDRIVER_OBJECT driver)
{
    while (PDEVICE_OBJECT device = driver->DeviceObject) {
        if (device->DeviceExtension) {
            // Every request wrote what it changed; what libntfs-3g writes as it lets go is not needed.
            volume_of(device)->sectors->detach();
            delete_volume(device);
        } else {
            IoUnregisterShutdownNotification(device);
            IoUnregisterFileSystem(device);
            IoDeleteDevice(device);
        }
    }
}

} // namespace

NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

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

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_QUERY_INFORMATION,
                        IRP_MJ_SET_INFORMATION, IRP_MJ_DIRECTORY_CONTROL, IRP_MJ_QUERY_VOLUME_INFORMATION,
                        IRP_MJ_SET_VOLUME_INFORMATION, IRP_MJ_DEVICE_CONTROL, IRP_MJ_FLUSH_BUFFERS,
                        IRP_MJ_FILE_SYSTEM_CONTROL, IRP_MJ_SHUTDOWN})
        driver->MajorFunction[major] = dispatch;
    driver->DriverUnload = unload;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, control_device_name);
    PDEVICE_OBJECT control = nullptr;
    NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_DISK_FILE_SYSTEM, 0, FALSE, &control);
    if (!NT_SUCCESS(status))
        return status;
    control->Flags &= ~DO_DEVICE_INITIALIZING;
    IoRegisterShutdownNotification(control);
    IoRegisterFileSystem(control);
    return STATUS_SUCCESS;
}

} // namespace nt::fs::ntfs
