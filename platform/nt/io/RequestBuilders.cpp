/*
 * Builds IRPs for kernel callers that address a device directly, without a file handle. A shared
 * helper allocates the IRP and fills in the requestor's part, then the buffers are attached by the
 * device's flags or the control code. The synchronous and control builders store an event for
 * completion to set, while the asynchronous one leaves it null. When pool runs out the result is
 * null and nothing stays allocated.
 */
#include "nt/io/IrpAllocation.h"
#include "nt/io/RequestBuffers.h"

using namespace nt::io;

namespace {

// A kernel caller's request of `major` to `device`, its status block the caller's own.
PIRP new_built_request(PDEVICE_OBJECT device, UCHAR major, PIO_STATUS_BLOCK status_block)
{
    // The number of stack locations comes from this device, so the request must be sent to it and
    // not to one higher up with a larger StackSize.
    PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
    if (!irp)
        return nullptr;
    irp->RequestorMode = KernelMode;
    irp->Tail.Overlay.Thread = PsGetCurrentThread();
    irp->UserIosb = status_block;
    IoGetNextIrpStackLocation(irp)->MajorFunction = major;
    return irp;
}

PIRP build_fsd_request(ULONG MajorFunction, PDEVICE_OBJECT DeviceObject, PVOID Buffer, ULONG Length,
                       PLARGE_INTEGER StartingOffset, PIO_STATUS_BLOCK IoStatusBlock)
{
    PIRP irp = new_built_request(DeviceObject, static_cast<UCHAR>(MajorFunction), IoStatusBlock);
    if (!irp)
        return nullptr;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    // For other major functions the buffer, length and offset arguments are ignored.
    if (MajorFunction == IRP_MJ_READ || MajorFunction == IRP_MJ_WRITE) {
        bool read = MajorFunction == IRP_MJ_READ;
        if (!attach_transfer_buffer(irp, DeviceObject, Buffer, Length, read)) {
            discard_unsent(irp);
            return nullptr;
        }
        // Reads and writes share one parameter layout in the stack location, so the Read view
        // fills in both.
        stack->Parameters.Read.Length = Length;
        stack->Parameters.Read.ByteOffset.QuadPart = StartingOffset ? StartingOffset->QuadPart : 0;
    }
    return irp;
}

} // namespace

PIRP IoBuildDeviceIoControlRequest(ULONG IoControlCode, PDEVICE_OBJECT DeviceObject, PVOID InputBuffer,
                                   ULONG InputBufferLength, PVOID OutputBuffer, ULONG OutputBufferLength,
                                   BOOLEAN InternalDeviceIoControl, PKEVENT Event, PIO_STATUS_BLOCK IoStatusBlock)
{
    PIRP irp = new_built_request(DeviceObject,
                                 InternalDeviceIoControl ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL,
                                 IoStatusBlock);
    if (!irp)
        return nullptr;
    irp->UserEvent = Event;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->Parameters.DeviceIoControl.IoControlCode = IoControlCode;
    stack->Parameters.DeviceIoControl.InputBufferLength = InputBufferLength;
    stack->Parameters.DeviceIoControl.OutputBufferLength = OutputBufferLength;
    if (!attach_control_buffers(irp, IoControlCode, InputBuffer, InputBufferLength, OutputBuffer,
                                OutputBufferLength)) {
        // The input copy may already be attached when locking the output fails, so freeing the IRP
        // alone would leak it.
        discard_unsent(irp);
        return nullptr;
    }
    return irp;
}

PIRP IoBuildSynchronousFsdRequest(ULONG MajorFunction, PDEVICE_OBJECT DeviceObject, PVOID Buffer, ULONG Length,
                                  PLARGE_INTEGER StartingOffset, PKEVENT Event, PIO_STATUS_BLOCK IoStatusBlock)
{
    PIRP irp = build_fsd_request(MajorFunction, DeviceObject, Buffer, Length, StartingOffset, IoStatusBlock);
    // Completion sets the event after it has filled the status block, so the caller can wait and
    // then read the result.
    if (irp)
        irp->UserEvent = Event;
    return irp;
}

PIRP IoBuildAsynchronousFsdRequest(ULONG MajorFunction, PDEVICE_OBJECT DeviceObject, PVOID Buffer, ULONG Length,
                                   PLARGE_INTEGER StartingOffset, PIO_STATUS_BLOCK IoStatusBlock)
{
    // UserEvent stays null and completion signals nothing, so a caller that must know when the
    // request ends sets a completion routine.
    return build_fsd_request(MajorFunction, DeviceObject, Buffer, Length, StartingOffset, IoStatusBlock);
}
