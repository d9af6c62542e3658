/*
 * Allocates, sends, completes and frees I/O request packets. Each IRP shares one pool block with
 * the IrpPrefix in front of it, so stepping back from the IRP finds the prefix and one free
 * releases both. A request goes down through IofCallDriver, one stack location per call, and
 * climbs back in IofCompleteRequest, which runs completion routines until one keeps the request or
 * the top is passed. Only then does the last stage copy data back, release MDLs, write the status
 * block, free the IRP and signal the event.
 */
#include "nt/io/IrpAllocation.h"
#include "nt/io/RequestBuffers.h"

#include "nt/mm/Pool.h"
#include "nt/ps/Thread.h"

#include <new>

namespace nt::io {
namespace {

constexpr ULONG irp_tag = mm::pool_tag("Irp ");
constexpr ULONG bug_no_more_stack_locations = 0x35;
constexpr ULONG bug_multiple_completion = 0x44;

void initialize(PIRP irp, CCHAR stack_size)
{
    std::memset(irp, 0, IoSizeOfIrp(stack_size));
    irp->Type = IO_TYPE_IRP;
    irp->Size = IoSizeOfIrp(stack_size);
    irp->StackCount = stack_size;
    // Both start one past the last location: with a stack size of 3, CurrentLocation is 4, and the
    // first IofCallDriver steps down to location 3.
    irp->CurrentLocation = static_cast<CHAR>(stack_size + 1);
    irp->Tail.Overlay.CurrentStackLocation = reinterpret_cast<PIO_STACK_LOCATION>(irp + 1) + stack_size;
    InitializeListHead(&irp->ThreadListEntry);
}

// The last stage of completion: what the I/O manager does for the requestor once no driver
// holds the request any more.
void finish(PIRP irp)
{
    IrpPrefix &prefix = prefix_of(irp);
    NTSTATUS status = irp->IoStatus.Status;
    if (irp->Flags & IRP_BUFFERED_IO) {
        // Warnings such as STATUS_BUFFER_OVERFLOW still carry data; errors do not.
        if ((irp->Flags & IRP_INPUT_OPERATION) && !NT_ERROR(status) && irp->UserBuffer &&
            irp->AssociatedIrp.SystemBuffer) {
            ULONG_PTR bytes = irp->IoStatus.Information;
            // The driver's count is capped by the caller's length: 512 reported for a 100-byte
            // buffer copies 100.
            if (bytes > prefix.user_buffer_length)
                bytes = prefix.user_buffer_length;
            std::memcpy(irp->UserBuffer, irp->AssociatedIrp.SystemBuffer, bytes);
        }
        if ((irp->Flags & IRP_DEALLOCATE_BUFFER) && irp->AssociatedIrp.SystemBuffer)
            free_system_buffer(irp);
        irp->AssociatedIrp.SystemBuffer = nullptr;
    }
    while (PMDL mdl = irp->MdlAddress) {
        irp->MdlAddress = mdl->Next;
        if (mdl->MdlFlags & MDL_PAGES_LOCKED)
            MmUnlockPages(mdl);
        IoFreeMdl(mdl);
    }
    // The file and the event are read out now because IoFreeIrp below takes the IRP and its prefix
    // away.
    PFILE_OBJECT file = prefix.holds_file_reference ? irp->Tail.Overlay.OriginalFileObject : nullptr;
    PKEVENT event = irp->UserEvent;
    if (irp->UserIosb)
        *irp->UserIosb = irp->IoStatus;
    // The status block is filled and the IRP freed before the event is set, since a woken waiter
    // may at once leave the frame that holds the block.
    IoFreeIrp(irp);
    if (event)
        KeSetEvent(event, IO_NO_INCREMENT, FALSE);
    if (file)
        ObDereferenceObject(file);
}

} // namespace

IrpPrefix &prefix_of(PIRP irp)
{
    return *(reinterpret_cast<IrpPrefix *>(irp) - 1);
}

PIRP allocate_irp(CCHAR stack_size, bool must_succeed)
{
    SIZE_T bytes = sizeof(IrpPrefix) + IoSizeOfIrp(stack_size);
    void *block = must_succeed ? mm::allocate_must_succeed(bytes, irp_tag)
                               : ExAllocatePoolWithTag(NonPagedPool, bytes, irp_tag);
    if (!block)
        return nullptr;
    new (block) IrpPrefix{};
    auto irp = reinterpret_cast<PIRP>(static_cast<IrpPrefix *>(block) + 1);
    initialize(irp, stack_size);
    return irp;
}

} // namespace nt::io

using namespace nt::io;

PIRP IoAllocateIrp(CCHAR StackSize, BOOLEAN)
{
    return allocate_irp(StackSize, false);
}

void IoFreeIrp(PIRP Irp)
{
    ExFreePoolWithTag(&prefix_of(Irp), irp_tag);
}

void IoReuseIrp(PIRP Irp, NTSTATUS Iostatus)
{
    CCHAR stack_size = Irp->StackCount;
    // initialize clears only the IRP; a prefix left over from the last use would apply its length
    // limit and file reference to the next completion.
    prefix_of(Irp) = IrpPrefix{};
    initialize(Irp, stack_size);
    Irp->IoStatus.Status = Iostatus;
}

NTSTATUS IofCallDriver(PDEVICE_OBJECT DeviceObject, PIRP Irp)
{
    // Location 1 is the last usable one: a request with a single location starts at 2, the first
    // send takes it to 1 and a second send would reach 0.
    if (--Irp->CurrentLocation <= 0)
        KeBugCheckEx(bug_no_more_stack_locations, reinterpret_cast<ULONG_PTR>(Irp), 0, 0, 0);
    PIO_STACK_LOCATION stack = --Irp->Tail.Overlay.CurrentStackLocation;
    stack->DeviceObject = DeviceObject;
    return DeviceObject->DriverObject->MajorFunction[stack->MajorFunction](DeviceObject, Irp);
}

void IofCompleteRequest(PIRP Irp, CCHAR)
{
    if (Irp->CurrentLocation > Irp->StackCount + 1)
        KeBugCheckEx(bug_multiple_completion, reinterpret_cast<ULONG_PTR>(Irp), 0, 0, 0);
    // Walk up the stack: each location's completion routine belongs to the driver above it.
    for (PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp); Irp->CurrentLocation <= Irp->StackCount;
         ++stack) {
        Irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) != 0;
        IoSkipCurrentIrpStackLocation(Irp);
        NTSTATUS status = Irp->IoStatus.Status;
        bool invoke = (NT_SUCCESS(status) && (stack->Control & SL_INVOKE_ON_SUCCESS)) ||
                      (!NT_SUCCESS(status) && (stack->Control & SL_INVOKE_ON_ERROR)) ||
                      (Irp->Cancel && (stack->Control & SL_INVOKE_ON_CANCEL));
        // The routine may free or resend the IRP, so its fields are copied out and cleared before
        // it runs.
        PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
        PVOID context = stack->Context;
        stack->Control = 0;
        stack->CompletionRoutine = nullptr;
        stack->Context = nullptr;
        if (invoke && routine) {
            // Whoever set a routine in the topmost location has no location of its own, so it gets
            // a null device.
            PDEVICE_OBJECT device = Irp->CurrentLocation == Irp->StackCount + 1
                                        ? nullptr
                                        : IoGetCurrentIrpStackLocation(Irp)->DeviceObject;
            // The routine has kept the IRP and may already have freed it, so nothing may be read
            // from it after this.
            if (routine(device, Irp, context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        } else if (Irp->PendingReturned && Irp->CurrentLocation <= Irp->StackCount) {
            // No routine to look at PendingReturned: the pending mark travels up by itself.
            IoMarkIrpPending(Irp);
        }
    }
    finish(Irp);
}
