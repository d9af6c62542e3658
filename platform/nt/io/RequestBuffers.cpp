/*
 * Attaches a caller's memory to an IRP that has not been sent, and takes it off again. Buffered
 * transfers get a pool copy plus flags that tell completion to copy back and free it, direct ones
 * get a locked MDL, and the rest pass the caller's pointer down. After a false result the IRP
 * still exists, and discard_unsent releases whatever was attached before the failure.
 */
#include "nt/io/RequestBuffers.h"

#include "nt/io/IrpAllocation.h"
#include "nt/mm/Pool.h"

namespace nt::io {
namespace {

constexpr ULONG system_buffer_tag = mm::pool_tag("IoSB");

bool attach_system_buffer(PIRP irp, ULONG size, PVOID copy_from, ULONG copy_length)
{
    void *system = ExAllocatePoolWithTag(NonPagedPool, size, system_buffer_tag);
    if (!system)
        return false;
    // Zeroed so that bytes the driver leaves unwritten do not carry old pool contents back to the
    // caller.
    std::memset(system, 0, size);
    if (copy_from && copy_length)
        std::memcpy(system, copy_from, copy_length);
    irp->AssociatedIrp.SystemBuffer = system;
    irp->Flags |= IRP_BUFFERED_IO | IRP_DEALLOCATE_BUFFER;
    return true;
}

bool attach_locked_mdl(PIRP irp, PVOID buffer, ULONG length, LOCK_OPERATION operation)
{
    // Given the IRP, IoAllocateMdl stores the MDL in MdlAddress, where completion and
    // discard_unsent find it.
    PMDL mdl = IoAllocateMdl(buffer, length, FALSE, FALSE, irp);
    if (!mdl)
        return false;
    MmProbeAndLockPages(mdl, KernelMode, operation);
    return true;
}

} // namespace

void free_system_buffer(PIRP irp)
{
    if (irp->Flags & (IRP_READ_OPERATION | IRP_WRITE_OPERATION))
        ExFreePool(irp->AssociatedIrp.SystemBuffer);
    else
        mm::free_wiped(irp->AssociatedIrp.SystemBuffer);
    irp->AssociatedIrp.SystemBuffer = nullptr;
}

void discard_unsent(PIRP irp)
{
    if ((irp->Flags & IRP_DEALLOCATE_BUFFER) && irp->AssociatedIrp.SystemBuffer)
        free_system_buffer(irp);
    while (PMDL mdl = irp->MdlAddress) {
        // The list head moves on before the MDL is freed, as its Next field goes with it.
        irp->MdlAddress = mdl->Next;
        if (mdl->MdlFlags & MDL_PAGES_LOCKED)
            MmUnlockPages(mdl);
        IoFreeMdl(mdl);
    }
    IoFreeIrp(irp);
}

bool attach_transfer_buffer(PIRP irp, PDEVICE_OBJECT device, PVOID buffer, ULONG length, bool read)
{
    irp->UserBuffer = buffer;
    if (length == 0)
        return true;
    if (device->Flags & DO_BUFFERED_IO) {
        if (!attach_system_buffer(irp, length, read ? nullptr : buffer, length))
            return false;
        if (read) {
            irp->Flags |= IRP_INPUT_OPERATION;
            prefix_of(irp).user_buffer_length = length;
        }
        return true;
    }
    // The access is named from the memory's side: a device read writes into the caller's pages.
    if (device->Flags & DO_DIRECT_IO)
        return attach_locked_mdl(irp, buffer, length, read ? IoWriteAccess : IoReadAccess);
    return true;
}

bool attach_answer_buffer(PIRP irp, PVOID output, ULONG length)
{
    irp->UserBuffer = output;
    if (length == 0)
        return true;
    if (!attach_system_buffer(irp, length, nullptr, 0))
        return false;
    irp->Flags |= IRP_INPUT_OPERATION;
    prefix_of(irp).user_buffer_length = length;
    return true;
}

bool attach_control_buffers(PIRP irp, ULONG code, PVOID input, ULONG input_length, PVOID output,
                            ULONG output_length)
{
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    irp->UserBuffer = output;
    switch (METHOD_FROM_CTL_CODE(code)) {
    case METHOD_BUFFERED: {
        // One buffer serves both directions, so the larger length wins: 16 bytes in and 64 out
        // give 64, with the input in the first 16 and zeros after it.
        ULONG size = input_length > output_length ? input_length : output_length;
        if (size && !attach_system_buffer(irp, size, input, input_length))
            return false;
        if (output_length) {
            irp->Flags |= IRP_INPUT_OPERATION;
            prefix_of(irp).user_buffer_length = output_length;
        }
        return true;
    }
    case METHOD_IN_DIRECT:
    case METHOD_OUT_DIRECT:
        // Direct methods still copy the input; only the output is locked, for the driver to read
        // or to write by the method.
        if (input_length && !attach_system_buffer(irp, input_length, input, input_length))
            return false;
        return !output_length ||
               attach_locked_mdl(irp, output, output_length,
                                 METHOD_FROM_CTL_CODE(code) == METHOD_IN_DIRECT ? IoReadAccess : IoWriteAccess);
    default:
        // The field lies at the same offset for file-system controls, so this serves both kinds.
        stack->Parameters.DeviceIoControl.Type3InputBuffer = input;
        return true;
    }
}

} // namespace nt::io
