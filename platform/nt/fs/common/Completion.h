#pragma once

#include <ntifs.h>

#include <cstring>

namespace nt::fs::common {

// Ends a request with its status and information value; gives the status back for the caller to return.
inline NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Answers a query with one fixed record in its system buffer; a buffer too small for it is
// STATUS_INFO_LENGTH_MISMATCH.
template <class Record>
NTSTATUS answer(PIRP irp, ULONG length, const Record &record)
{
    if (length < sizeof record)
        return complete(irp, STATUS_INFO_LENGTH_MISMATCH);
    std::memcpy(irp->AssociatedIrp.SystemBuffer, &record, sizeof record);
    return complete(irp, STATUS_SUCCESS, sizeof record);
}

} // namespace nt::fs::common
