/*
 * Routes the requests of a file system's devices, telling them apart by the device extension: one
 * without a volume is the control device, where a mount creates further devices, and one with a
 * volume gets its opens, locks and file requests. Requests on a volume test and change its state
 * under its lock. A successful open raises both counts, cleanup lowers handles and close lowers
 * files, so a dismounted volume lives on until its last file object is closed. start_file_system
 * installs the dispatch routine all of this hangs on, and unload_file_system takes the devices
 * down.
 */
#include "nt/fs/common/VolumeShell.h"

#include "nt/Kernel.h"
#include "nt/drivers/SendControl.h"
#include "nt/fs/common/Completion.h"
#include "nt/fs/common/SecurityRequests.h"
#include "nt/io/IoManager.h"

#include <ntdddisk.h>

#include <algorithm>
#include <cstring>

namespace nt::fs::common {
namespace {

constexpr ULONG default_sector_size = 512;

// The extension of every device of a file system: its control device has no volume.
struct ShellDevice {
    const FileSystem *file_system;
    MountedVolume *volume;
};

// The shutdown and unload loops call this on each device of the driver, so all of them need a
// ShellDevice as their extension.
ShellDevice &shell_of(PDEVICE_OBJECT device)
{
    return *static_cast<ShellDevice *>(device->DeviceExtension);
}

CreateRequest create_request_of(PIO_STACK_LOCATION stack)
{
    // Options carries the disposition in its top 8 bits and the create options in the lower 24:
    // 0x01000020 gives disposition 1, FILE_OPEN, and options 0x20.
    return {stack->Parameters.Create.SecurityContext->DesiredAccess, stack->Parameters.Create.ShareAccess,
            stack->Parameters.Create.Options >> 24, stack->Parameters.Create.Options & FILE_VALID_OPTION_FLAGS,
            stack->Parameters.Create.FileAttributes};
}

NTSTATUS mount(PDEVICE_OBJECT control, const FileSystem &file_system, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PVPB vpb = stack->Parameters.MountVolume.Vpb;
    PDEVICE_OBJECT target = stack->Parameters.MountVolume.DeviceObject;
    auto recognised = file_system.recognise(target);
    if (!recognised)
        return complete(irp, recognised.error());
    PDEVICE_OBJECT device = nullptr;
    // When this fails, recognised still owns the volume and frees it on return.
    NTSTATUS status = IoCreateDevice(control->DriverObject, sizeof(ShellDevice), nullptr, FILE_DEVICE_DISK_FILE_SYSTEM, 0,
                                     FALSE, &device);
    if (!NT_SUCCESS(status))
        return complete(irp, status);
    MountedVolume &volume = **recognised;
    // From here the extension owns the volume through a plain pointer, until delete_volume takes
    // it back.
    shell_of(device) = {&file_system, recognised->release()};
    volume.vpb = vpb;
    volume.target = target;
    // Requests of the volume itself pass down as they came, with the buffers the device expects.
    device->Flags |= target->Flags & (DO_BUFFERED_IO | DO_DIRECT_IO);
    // One stack location more than the target needs, for this device itself: a target of 3 gives
    // 4.
    device->StackSize = static_cast<CCHAR>(target->StackSize + 1);
    device->AlignmentRequirement = target->AlignmentRequirement;
    // Needs volume.target set above, since the default sector_size reads it.
    device->SectorSize = volume.sector_size();
    device->Vpb = nullptr;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    volume.describe(vpb);
    // Linked last, when the device and the block's label and serial are filled in.
    vpb->DeviceObject = device;
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS open_volume(MountedVolume &volume, PIRP irp, const CreateRequest &request)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    // A volume can be opened but not created, replaced or overwritten.
    if (request.disposition != FILE_OPEN && request.disposition != FILE_OPEN_IF)
        return complete(irp, STATUS_ACCESS_DENIED);
    // TRUE also records this open in volume_share when it is allowed, which cleanup has to undo.
    NTSTATUS status = IoCheckShareAccess(request.access, request.share, file, &volume.volume_share, TRUE);
    if (!NT_SUCCESS(status))
        return complete(irp, status);
    file->FsContext = &volume;
    // Membership in this set is how cleanup and file_request tell an open of the volume from an
    // open of a file.
    volume.volume_opens.insert(file);
    ++volume.handles;
    ++volume.files;
    return complete(irp, STATUS_SUCCESS, FILE_OPENED);
}

NTSTATUS create(MountedVolume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    CreateRequest request = create_request_of(stack);
    VolumeGuard guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    // While the volume is locked even its locker gets no second open.
    if (volume.locked_by)
        return complete(irp, STATUS_ACCESS_DENIED);
    // Comes before serves_files, so the volume itself can still be opened after the file system
    // let go of its files.
    if (volume.names_volume(stack->FileObject))
        return open_volume(volume, irp, request);
    if (!volume.serves_files())
        return complete(irp, STATUS_VOLUME_DISMOUNTED); // let go of at shutdown
    // The step completes the IRP itself, so only its status may be used afterwards. A failed open
    // is not counted, because no cleanup or close follows it.
    NTSTATUS status = volume.open_file(irp, request);
    if (NT_SUCCESS(status)) {
        ++volume.handles;
        ++volume.files;
    }
    volume.finish_request();
    return status;
}

NTSTATUS cleanup(MountedVolume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    VolumeGuard guard(volume.lock);
    // There is no test for a dismounted volume here: handles opened before the dismount must still
    // be counted down and cleaned up.
    --volume.handles;
    if (volume.locked_by == file) {
        volume.locked_by = nullptr;
        volume.vpb->Flags &= ~VPB_LOCKED;
    }
    // The share access goes with the handle, but the entry in volume_opens stays until close, so
    // requests arriving in between are still taken as the volume's.
    if (volume.volume_opens.count(file))
        IoRemoveShareAccess(file, &volume.volume_share);
    else
        volume.clean_up_file(file);
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS close(PDEVICE_OBJECT device, MountedVolume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    bool last_of_dismounted = false;
    {
        // The guard sits in its own block because the mutex is part of the volume: it must be
        // released before delete_volume destroys it.
        VolumeGuard guard(volume.lock);
        volume.volume_opens.erase(file);
        // Runs for opens of the volume too, so a file system must accept a file object here that
        // it did not open.
        volume.forget_file(file);
        // With dismounted set, files going from 1 to 0 deletes the volume; without it, an idle
        // volume stays mounted at 0.
        last_of_dismounted = --volume.files == 0 && volume.dismounted;
    }
    complete(irp, STATUS_SUCCESS);
    if (last_of_dismounted)
        delete_volume(device);
    return STATUS_SUCCESS;
}

// Call with the lock held. The flag is set before the lock is released, so whoever takes it next
// is turned away. The volume object stays, since the file object that asked for this is still
// open.
NTSTATUS dismount(MountedVolume &volume, PIRP irp, VolumeGuard &guard)
{
    volume.dismounted = true;
    volume.locked_by = nullptr;
    guard.unlock();
    io::detach_vpb(volume.vpb);
    return complete(irp, STATUS_SUCCESS);
}

// The system drive and its like only say they are mounted.
NTSTATUS unlockable_request(ULONG code, PIRP irp)
{
    switch (code) {
    case FSCTL_IS_VOLUME_MOUNTED:
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_LOCK_VOLUME:
    case FSCTL_DISMOUNT_VOLUME:
        return complete(irp, STATUS_ACCESS_DENIED);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS user_request(MountedVolume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PFILE_OBJECT file = stack->FileObject;
    ULONG code = stack->Parameters.FileSystemControl.FsControlCode;
    // Answered without the lock, as unlockable_request reads nothing of the volume.
    if (!volume.can_be_locked())
        return unlockable_request(code, irp);
    VolumeGuard guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    switch (code) {
    case FSCTL_LOCK_VOLUME:
        // The asking handle counts as 1, so one other open file makes it 2 and the lock is
        // refused. File objects already cleaned up but not yet closed do not stand in the way.
        if (volume.locked_by || volume.handles > 1)
            return complete(irp, STATUS_ACCESS_DENIED);
        // Runs before locked_by is set, so a failure leaves the volume unlocked and in use.
        if (auto prepared = volume.prepare_lock(); !prepared)
            return complete(irp, prepared.error());
        volume.locked_by = file;
        volume.vpb->Flags |= VPB_LOCKED;
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_UNLOCK_VOLUME:
        if (volume.locked_by != file)
            return complete(irp, STATUS_NOT_LOCKED);
        volume.locked_by = nullptr;
        volume.vpb->Flags &= ~VPB_LOCKED;
        if (!volume.take_back_after_unlock())
            return dismount(volume, irp, guard); // the next open mounts anew
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_DISMOUNT_VOLUME:
        // Must come before dismount, which marks the volume and lets go of the lock this step runs
        // under.
        volume.prepare_dismount();
        return dismount(volume, irp, guard);
    case FSCTL_IS_VOLUME_MOUNTED:
        return complete(irp, STATUS_SUCCESS);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS serve_file(MountedVolume &volume, PIRP irp, VolumeGuard &guard)
{
    switch (IoGetCurrentIrpStackLocation(irp)->MajorFunction) {
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
        // Only this step gets the guard, since it may release the lock; the others here run to
        // their end with it held.
        return volume.read_write(irp, guard);
    case IRP_MJ_QUERY_INFORMATION:
        return volume.query_information(irp);
    case IRP_MJ_SET_INFORMATION:
        return volume.set_information(irp);
    case IRP_MJ_DIRECTORY_CONTROL:
        return volume.query_directory(irp);
    case IRP_MJ_QUERY_VOLUME_INFORMATION:
        return volume.query_volume(irp);
    case IRP_MJ_SET_VOLUME_INFORMATION:
        return volume.set_volume(irp);
    case IRP_MJ_QUERY_SECURITY:
        return query_security(volume, irp);
    case IRP_MJ_SET_SECURITY:
        return set_security(volume, irp);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS file_request(MountedVolume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    VolumeGuard guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    if (volume.locked_by && volume.locked_by != stack->FileObject)
        return complete(irp, STATUS_ACCESS_DENIED);
    // Requests of the volume itself and device controls reach the device below.
    bool whole_volume = volume.volume_opens.count(stack->FileObject) != 0;
    bool transfer = stack->MajorFunction == IRP_MJ_READ || stack->MajorFunction == IRP_MJ_WRITE;
    // Device controls go down from any open, but reads and writes only from an open of the volume.
    // Other requests on a volume open, such as a volume query, carry on to the file system's
    // steps.
    if (stack->MajorFunction == IRP_MJ_DEVICE_CONTROL || (whole_volume && transfer))
        return volume.pass_down(irp, guard);
    if (!volume.serves_files())
        return complete(irp, STATUS_ACCESS_DENIED); // locked: only the volume's own sectors are served
    if (stack->MajorFunction == IRP_MJ_FLUSH_BUFFERS)
        return volume.flush_buffers(irp, guard);
    NTSTATUS status = serve_file(volume, irp, guard);
    // read_write may come back with the lock released, and finish_request must run under it, so it
    // is skipped then.
    if (guard.owns_lock())
        volume.finish_request();
    return status;
}

// The control device: mount requests, shutdown, and opens of the file system itself.
NTSTATUS control_request(PDEVICE_OBJECT control, const FileSystem &file_system, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MajorFunction) {
    case IRP_MJ_FILE_SYSTEM_CONTROL:
        if (stack->MinorFunction == IRP_MN_MOUNT_VOLUME)
            return mount(control, file_system, irp);
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    case IRP_MJ_SHUTDOWN:
        // The list holds the control device as well, which has no volume and is passed over.
        for (PDEVICE_OBJECT device = control->DriverObject->DeviceObject; device; device = device->NextDevice)
            if (MountedVolume *volume = shell_of(device).volume) {
                VolumeGuard guard(volume->lock);
                volume->shut_down();
            }
        return complete(irp, STATUS_SUCCESS);
    // Opens of the control device keep no state, so there is nothing to count or undo.
    case IRP_MJ_CREATE:
    case IRP_MJ_CLEANUP:
    case IRP_MJ_CLOSE:
        return complete(irp, STATUS_SUCCESS);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp)
{
    ShellDevice &shell = shell_of(device);
    if (!shell.volume)
        return control_request(device, *shell.file_system, irp);
    MountedVolume &volume = *shell.volume;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MajorFunction) {
    case IRP_MJ_CREATE:
        return create(volume, irp);
    case IRP_MJ_CLEANUP:
        return cleanup(volume, irp);
    // Gets the device too, because the last close may delete it; shell and volume must not be
    // touched after this call.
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

// Takes nullptr to clear the slot on unload. The I/O manager's lock guards the pointer.
void set_raw_file_system(PDEVICE_OBJECT control)
{
    io::IoManager &io = Kernel::current().io();
    std::lock_guard guard(io.lock);
    io.raw_file_system = control;
}

} // namespace

NTSTATUS MountedVolume::pass_down(PIRP irp, VolumeGuard &guard)
{
    // Released before the call down, or other requests on the volume would wait for as long as the
    // device takes.
    guard.unlock();
    if (!target)
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    // Hands the current stack location to the target unchanged, so it sees the caller's own
    // parameters and no completion routine is added here.
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(target, irp);
}

bool MountedVolume::names_volume(PFILE_OBJECT file) const
{
    // An empty name with a related file means that file again, so it does not count as the volume.
    return file->FileName.Length == 0 && !file->RelatedFileObject;
}

// Like the other defaults below, it completes the IRP and does not just return the status, because
// the dispatch code leaves completion to the step.
NTSTATUS MountedVolume::read_write(PIRP irp, VolumeGuard &)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS MountedVolume::query_information(PIRP irp)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS MountedVolume::set_information(PIRP irp)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS MountedVolume::query_directory(PIRP irp)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS MountedVolume::query_volume(PIRP irp)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS MountedVolume::set_volume(PIRP irp)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS MountedVolume::flush_buffers(PIRP irp, VolumeGuard &)
{
    return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS start_file_system(PDRIVER_OBJECT driver, const FileSystem &file_system)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_DEVICE_CONTROL,
                        IRP_MJ_FLUSH_BUFFERS, IRP_MJ_FILE_SYSTEM_CONTROL})
        driver->MajorFunction[major] = dispatch;
    if (file_system.holds_files)
        for (UCHAR major : {IRP_MJ_QUERY_INFORMATION, IRP_MJ_SET_INFORMATION, IRP_MJ_DIRECTORY_CONTROL,
                            IRP_MJ_QUERY_VOLUME_INFORMATION, IRP_MJ_SET_VOLUME_INFORMATION, IRP_MJ_QUERY_SECURITY,
                            IRP_MJ_SET_SECURITY})
            driver->MajorFunction[major] = dispatch;
    if (file_system.shutdown_notification)
        driver->MajorFunction[IRP_MJ_SHUTDOWN] = dispatch;
    // Overwrites whatever was set before, so a driver with its own unload routine has to set it
    // after this call.
    driver->DriverUnload = unload_file_system;
    if (file_system.control_device_name.empty())
        return STATUS_SUCCESS;
    std::u16string name(file_system.control_device_name);
    // Lengths are in bytes and leave out the terminator: a name of 4 characters gives 8.
    UNICODE_STRING control_name{static_cast<USHORT>(name.size() * sizeof(WCHAR)),
                                static_cast<USHORT>(name.size() * sizeof(WCHAR)), name.data()};
    PDEVICE_OBJECT control = nullptr;
    NTSTATUS status = IoCreateDevice(driver, sizeof(ShellDevice), &control_name, FILE_DEVICE_DISK_FILE_SYSTEM, 0, FALSE,
                                     &control);
    if (!NT_SUCCESS(status))
        return status;
    // Only the address of file_system is kept, so the record must outlive the driver's devices.
    // The extension is filled before the registration below, after which mount requests can
    // arrive.
    shell_of(control) = {&file_system, nullptr};
    control->Flags &= ~DO_DEVICE_INITIALIZING;
    if (file_system.shutdown_notification)
        IoRegisterShutdownNotification(control);
    if (file_system.last_resort)
        set_raw_file_system(control);
    else
        IoRegisterFileSystem(control);
    return STATUS_SUCCESS;
}

void unload_file_system(PDRIVER_OBJECT driver)
{
    // Takes the head of the list afresh each turn, because every turn deletes the device it looked
    // at; a saved next pointer is not needed.
    while (PDEVICE_OBJECT device = driver->DeviceObject) {
        ShellDevice &shell = shell_of(device);
        if (shell.volume) {
            shell.volume->unloading();
            delete_volume(device);
            continue;
        }
        // Registrations are undone while the device still exists, so the I/O manager is not left
        // with a deleted one.
        if (shell.file_system->shutdown_notification)
            IoUnregisterShutdownNotification(device);
        if (shell.file_system->last_resort)
            set_raw_file_system(nullptr);
        else
            IoUnregisterFileSystem(device);
        IoDeleteDevice(device);
    }
}

Result<PDEVICE_OBJECT> attach_volume(PDRIVER_OBJECT driver, const FileSystem &file_system,
                                     std::unique_ptr<MountedVolume> volume, PUNICODE_STRING device_name)
{
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(driver, sizeof(ShellDevice), device_name, FILE_DEVICE_DISK_FILE_SYSTEM, 0, FALSE,
                                     &device);
    if (!NT_SUCCESS(status))
        return fail(status);
    // Ownership passes to the extension only once the device exists; on the failure above the
    // volume is freed with the parameter. No vpb is set here, though locking writes its flags, so
    // the volume must bring one or answer false from can_be_locked.
    shell_of(device) = {&file_system, volume.release()};
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return device;
}

Result<DeviceSize> device_size(PDEVICE_OBJECT target)
{
    ULONG sector_size = target->SectorSize ? target->SectorSize : default_sector_size;
    GET_LENGTH_INFORMATION length{};
    NTSTATUS status = drivers::send_control(target, nullptr, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length);
    // Any failure of the control becomes the same status, so mounting can go on to the next file
    // system. With 512-byte sectors a length of 511 is refused and 512 is accepted.
    if (!NT_SUCCESS(status) || static_cast<std::uint64_t>(length.Length.QuadPart) < sector_size)
        return fail(STATUS_UNRECOGNIZED_VOLUME);
    return DeviceSize{sector_size, static_cast<std::uint64_t>(length.Length.QuadPart)};
}

// The caller must not hold the volume's lock, which is destroyed here.
void delete_volume(PDEVICE_OBJECT device)
{
    std::unique_ptr<MountedVolume>(shell_of(device).volume).reset(); // the volume goes before its device
    IoDeleteDevice(device);
}

void show_label(PVPB vpb, std::u16string_view label)
{
    // The limit is in bytes and is turned into characters: of a 40-character label 32 are kept and
    // the length becomes 64, while 3 characters give 6. No terminator is written, so readers must
    // go by the length.
    std::size_t characters = std::min<std::size_t>(label.size(), MAXIMUM_VOLUME_LABEL_LENGTH / sizeof(WCHAR));
    std::memcpy(vpb->VolumeLabel, label.data(), characters * sizeof(WCHAR));
    vpb->VolumeLabelLength = static_cast<USHORT>(characters * sizeof(WCHAR));
}

} // namespace nt::fs::common
