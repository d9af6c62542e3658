#pragma once

#include "nt/Result.h"

#include <ntifs.h>

#include <cstdint>

namespace nt::fs::common {

// A read or write of a file, as its request gives it.
struct Transfer {
    bool read;
    ULONG length;
    bool to_end;          // a write at the file's end, wherever that is when it is made
    std::uint64_t offset; // otherwise
    unsigned char *data;
};

// Takes a read or write in. The error is the status the request ends with before any data moves:
// STATUS_INVALID_DEVICE_REQUEST when the open holds no data (of_data false), STATUS_ACCESS_DENIED
// for a transfer the handle may not make, STATUS_SUCCESS for nothing to move,
// STATUS_INSUFFICIENT_RESOURCES for a buffer that cannot be mapped, and STATUS_INVALID_PARAMETER
// for a place before the file's start.
Result<Transfer> take_transfer(PIRP irp, bool of_data);

} // namespace nt::fs::common
