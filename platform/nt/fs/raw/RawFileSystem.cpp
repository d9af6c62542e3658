#include "nt/fs/raw/RawFileSystem.h"

#include "nt/Kernel.h"
#include "nt/io/IoManager.h"

#include <ntifs.h>

#include <mutex>
#include <new>

namespace nt::fs::raw {
namespace {

constexpr const WCHAR control_device_name[] = u"\\Device\\RawDisk";

// One mounted volume. The lock guards the counts, the lock owner and the share access.
struct Volume {
    std::mutex lock;
    PVPB vpb = nullptr;
    PDEVICE_OBJECT target = nullptr; // top of the device stack the volume lives on
    ULONG handles = 0;               // file objects not yet cleaned up
    ULONG files = 0;                 // file objects not yet closed
    PFILE_OBJECT locked_by = nullptr;
    bool dismounted = false;
    SHARE_ACCESS share{};
};

Volume *volume_of(PDEVICE_OBJECT device)
{
    return static_cast<Volume *>(device->DeviceExtension);
}

NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS pass_down(Volume &volume, PIRP irp)
{
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(volume.target, irp);
}

NTSTATUS mount(PDEVICE_OBJECT control, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PVPB vpb = stack->Parameters.MountVolume.Vpb;
    PDEVICE_OBJECT target = stack->Parameters.MountVolume.DeviceObject;
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(control->DriverObject, sizeof(Volume), nullptr, FILE_DEVICE_DISK_FILE_SYSTEM, 0,
                                     FALSE, &device);
    if (!NT_SUCCESS(status))
        return complete(irp, status);
    auto *volume = new (device->DeviceExtension) Volume;
    volume->vpb = vpb;
    volume->target = target;
    // Requests pass down as they came, so they carry the buffers the device below expects.
    device->Flags |= target->Flags & (DO_BUFFERED_IO | DO_DIRECT_IO);
    device->StackSize = static_cast<CCHAR>(target->StackSize + 1);
    device->AlignmentRequirement = target->AlignmentRequirement;
    device->SectorSize = target->SectorSize;
    device->Vpb = nullptr;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    vpb->DeviceObject = device;
    vpb->Flags |= VPB_RAW_MOUNT;
    return complete(irp, STATUS_SUCCESS);
}

void delete_volume(PDEVICE_OBJECT device)
{
    volume_of(device)->~Volume();
    IoDeleteDevice(device);
}

bool is_root_directory(const UNICODE_STRING &name)
{
    return name.Length == sizeof(WCHAR) && name.Buffer[0] == u'\\';
}

NTSTATUS create(Volume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    PFILE_OBJECT file = stack->FileObject;
    // A volume without a file system holds no files: only the volume itself can be opened. Its
    // root is what callers open to ask about the file system, and they learn there is none.
    if (is_root_directory(file->FileName))
        return complete(irp, STATUS_UNRECOGNIZED_VOLUME);
    if (file->FileName.Length != 0)
        return complete(irp, STATUS_OBJECT_NAME_NOT_FOUND);
    ULONG disposition = stack->Parameters.Create.Options >> 24;
    if (disposition != FILE_OPEN && disposition != FILE_OPEN_IF)
        return complete(irp, STATUS_ACCESS_DENIED);
    std::lock_guard guard(volume.lock);
    if (volume.dismounted)
        return complete(irp, STATUS_VOLUME_DISMOUNTED);
    if (volume.locked_by)
        return complete(irp, STATUS_ACCESS_DENIED);
    NTSTATUS status = IoCheckShareAccess(stack->Parameters.Create.SecurityContext->DesiredAccess,
                                         stack->Parameters.Create.ShareAccess, file, &volume.share, TRUE);
    if (!NT_SUCCESS(status))
        return complete(irp, status);
    ++volume.handles;
    ++volume.files;
    file->FsContext = &volume;
    return complete(irp, STATUS_SUCCESS, FILE_OPENED);
}

NTSTATUS cleanup(Volume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    std::lock_guard guard(volume.lock);
    IoRemoveShareAccess(file, &volume.share);
    --volume.handles;
    if (volume.locked_by == file) {
        volume.locked_by = nullptr;
        volume.vpb->Flags &= ~VPB_LOCKED;
    }
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS close(PDEVICE_OBJECT device, Volume &volume, PIRP irp)
{
    bool last_of_dismounted = false;
    {
        std::lock_guard guard(volume.lock);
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
        volume.locked_by = file;
        volume.vpb->Flags |= VPB_LOCKED;
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_UNLOCK_VOLUME:
        if (volume.locked_by != file)
            return complete(irp, STATUS_NOT_LOCKED);
        volume.locked_by = nullptr;
        volume.vpb->Flags &= ~VPB_LOCKED;
        return complete(irp, STATUS_SUCCESS);
    case FSCTL_DISMOUNT_VOLUME:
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

// Data requests reach the device unless the volume went away or another handle holds it locked.
NTSTATUS data_request(Volume &volume, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    {
        std::lock_guard guard(volume.lock);
        if (volume.dismounted)
            return complete(irp, STATUS_VOLUME_DISMOUNTED);
        if (volume.locked_by && volume.locked_by != file)
            return complete(irp, STATUS_ACCESS_DENIED);
    }
    return pass_down(volume, irp);
}

NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (!device->DeviceExtension) {
        // The control device: mount requests only, and opens of the file system itself.
        if (stack->MajorFunction == IRP_MJ_FILE_SYSTEM_CONTROL && stack->MinorFunction == IRP_MN_MOUNT_VOLUME)
            return mount(device, irp);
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
        return data_request(volume, irp);
    }
}

void unload(PDRIVER_OBJECT driver)
{
    while (PDEVICE_OBJECT device = driver->DeviceObject) {
        if (device->DeviceExtension)
            delete_volume(device);
        else {
            io::IoManager &io = Kernel::current().io();
            {
                std::lock_guard guard(io.lock);
                io.raw_file_system = nullptr;
            }
            IoDeleteDevice(device);
        }
    }
}

} // namespace

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_DEVICE_CONTROL,
                        IRP_MJ_FLUSH_BUFFERS, IRP_MJ_FILE_SYSTEM_CONTROL})
        driver->MajorFunction[major] = dispatch;
    driver->DriverUnload = unload;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, control_device_name);
    PDEVICE_OBJECT control = nullptr;
    NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_DISK_FILE_SYSTEM, 0, FALSE, &control);
    if (!NT_SUCCESS(status))
        return status;
    control->Flags &= ~DO_DEVICE_INITIALIZING;
    io::IoManager &io = Kernel::current().io();
    std::lock_guard guard(io.lock);
    io.raw_file_system = control;
    return STATUS_SUCCESS;
}

} // namespace nt::fs::raw
