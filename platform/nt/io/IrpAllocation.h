#pragma once

#include <ntddk.h>

namespace nt::io {

// What the I/O manager remembers about a request it built, kept in front of the IRP.
struct alignas(16) IrpPrefix {
    ULONG user_buffer_length;  // the most a buffered copy-back may write to UserBuffer
    bool holds_file_reference; // OriginalFileObject is released when the request ends
};

IrpPrefix &prefix_of(PIRP irp);
PIRP allocate_irp(CCHAR stack_size, bool must_succeed);

} // namespace nt::io
