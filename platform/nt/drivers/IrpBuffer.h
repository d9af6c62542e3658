#pragma once

#include <ntddk.h>

namespace nt::drivers {

// The data of a read or write however it travels: described by an MDL, copied through a system
// buffer, or the requester's own buffer (a device with neither flag, as a file system's is).
inline void *transfer_buffer_of(PIRP irp)
{
    if (irp->MdlAddress)
        return MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority);
    if (irp->Flags & IRP_BUFFERED_IO)
        return irp->AssociatedIrp.SystemBuffer;
    return irp->UserBuffer;
}

} // namespace nt::drivers
