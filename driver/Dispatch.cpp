// The one dispatch routine of every device: control requests are answered here, volume
// requests pass the verify gate and go to the volume's thread.
#include "driver/Korvdrv.h"

namespace {

// The Vpb pointer is tested first because a device can have none. VerifyGate asks this only while
// a volume is going away, to tell whether a file system still has to be told so.
BOOLEAN FileSystemMounted(PDEVICE_OBJECT Device)
{
    return Device->Vpb != nullptr && (Device->Vpb->Flags & VPB_MOUNTED) != 0;
}

// STATUS_SUCCESS lets the request through to the volume thread.
NTSTATUS VerifyGate(PDEVICE_OBJECT Device, PIRP Irp)
{
    // Volume->Dismounting and DO_VERIFY_VOLUME together choose the answer. On a dismounting volume
    // with a mounted file system, the first read finds the flag clear, sets it and gets
    // STATUS_NO_MEDIA_IN_DEVICE; the next read finds it set and gets STATUS_IO_DEVICE_ERROR.
    PVOLUME_EXTENSION Volume = VolumeOf(Device);
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    BOOLEAN Verifying = (Device->Flags & DO_VERIFY_VOLUME) != 0;
    switch (Stack->MajorFunction) {
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
    case IRP_MJ_DEVICE_CONTROL:
        if (Verifying) {
            if (Volume->Dismounting)
                return STATUS_IO_DEVICE_ERROR;
            // The file system's own reads during a verify carry SL_OVERRIDE_VERIFY_VOLUME. Without
            // this way through, the verify would wait on reads that are themselves answered with
            // STATUS_VERIFY_REQUIRED.
            if (!(Stack->Flags & SL_OVERRIDE_VERIFY_VOLUME))
                return STATUS_VERIFY_REQUIRED;
            return STATUS_SUCCESS;
        }
        if (Volume->Dismounting) {
            if (FileSystemMounted(Device)) {
                Device->Flags |= DO_VERIFY_VOLUME;
                return STATUS_NO_MEDIA_IN_DEVICE;
            }
            return STATUS_IO_DEVICE_ERROR;
        }
        return STATUS_SUCCESS;
    default:
        if (Verifying)
            return Volume->Dismounting ? STATUS_VERIFY_REQUIRED : STATUS_IO_DEVICE_ERROR;
        return STATUS_SUCCESS;
    }
}

NTSTATUS QueueVolumeRequest(PVOLUME_EXTENSION Volume, PIRP Irp)
{
    // The request must be marked before it is queued: once it is in the list the volume thread may
    // complete it at once, and it must not be touched here again. The mark also obliges this
    // routine to return STATUS_PENDING.
    IoMarkIrpPending(Irp);
    ExInterlockedInsertTailList(&Volume->RequestList, &Irp->Tail.Overlay.ListEntry, &Volume->RequestLock);
    // Released after the insert, once for each request, so that a thread woken by the count finds
    // an entry in the list.
    KeReleaseSemaphore(&Volume->RequestSemaphore, 0, 1, FALSE);
    return STATUS_PENDING;
}

NTSTATUS DispatchControlDevice(PDEVICE_OBJECT Device, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    switch (Stack->MajorFunction) {
    case IRP_MJ_DEVICE_CONTROL: {
        ULONG Code = Stack->Parameters.DeviceIoControl.IoControlCode;
        if (Code >= IOCTL_VOLDRV_FIRST && Code <= IOCTL_VOLDRV_LAST)
            return HandleControlRequest(Device, Irp);
        return CompleteRequest(Device, Irp, STATUS_DRIVER_INTERNAL_ERROR, 0);
    }
    case IRP_MJ_FLUSH_BUFFERS:
        return CompleteRequest(Device, Irp, STATUS_SUCCESS, 0);
    case IRP_MJ_SHUTDOWN:
        DismountAllVolumes(Device, TRUE);
        return CompleteRequest(Device, Irp, STATUS_SUCCESS, 0);
    default:
        return CompleteRequest(Device, Irp, STATUS_DRIVER_INTERNAL_ERROR, 0);
    }
}

NTSTATUS DispatchVolumeRequest(PDEVICE_OBJECT Device, PVOLUME_EXTENSION Volume, PIRP Irp, UCHAR Major)
{
    NTSTATUS Gate = VerifyGate(Device, Irp);
    if (!NT_SUCCESS(Gate)) {
        // STATUS_VERIFY_REQUIRED and STATUS_NO_MEDIA_IN_DEVICE count as user induced, so the I/O
        // system is told which device to verify; STATUS_IO_DEVICE_ERROR does not. This has to
        // precede the completion, after which the request is gone.
        if (IoIsErrorUserInduced(Gate))
            IoSetHardErrorOrVerifyDevice(Irp, Device);
        return CompleteRequest(Device, Irp, Gate, 0);
    }
    switch (Major) {
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
    case IRP_MJ_FLUSH_BUFFERS:
    case IRP_MJ_DEVICE_CONTROL:
        return QueueVolumeRequest(Volume, Irp);
    case IRP_MJ_CREATE:
    case IRP_MJ_CLOSE:
    case IRP_MJ_CLEANUP:
    case IRP_MJ_SHUTDOWN:
        return CompleteRequest(Device, Irp, STATUS_SUCCESS, 0);
    default:
        return CompleteRequest(Device, Irp, STATUS_DRIVER_INTERNAL_ERROR, 0);
    }
}

} // namespace

// Returns the status from its own argument, since the request may already be freed when
// IoCompleteRequest comes back. Callers can therefore complete and return in one statement.
NTSTATUS CompleteRequest(PDEVICE_OBJECT Device, PIRP Irp, NTSTATUS Status, ULONG_PTR Information)
{
    Irp->IoStatus.Status = Status;
    Irp->IoStatus.Information = Information;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
    return Status;
}

NTSTATUS DispatchRequest(PDEVICE_OBJECT Device, PIRP Irp)
{
    PIO_STACK_LOCATION Stack = IoGetCurrentIrpStackLocation(Irp);
    UCHAR Major = Stack->MajorFunction;
    if (Major == IRP_MJ_CREATE || Major == IRP_MJ_CLOSE || Major == IRP_MJ_CLEANUP)
        if (DeviceKind(Device) == DEVICE_KIND_CONTROL || !(Device->Flags & DO_VERIFY_VOLUME))
            return CompleteRequest(Device, Irp, STATUS_SUCCESS, 0);

    if (DeviceKind(Device) == DEVICE_KIND_CONTROL)
        return DispatchControlDevice(Device, Irp);

    PVOLUME_EXTENSION Volume = VolumeOf(Device);
    // Raised before the gate reads Dismounting, so a request that got past the gate stays counted
    // until it is in the queue or completed.
    InterlockedIncrement(&Volume->InDispatch);
    NTSTATUS Status = DispatchVolumeRequest(Device, Volume, Irp, Major);
    // The file object of the request holds the device, so its extension outlives a dismount that
    // sees the count reach 0 before the event is set.
    if (InterlockedDecrement(&Volume->InDispatch) == 0)
        KeSetEvent(&Volume->InDispatchDrained, 0, FALSE);
    return Status;
}
