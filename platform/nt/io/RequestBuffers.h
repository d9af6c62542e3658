#pragma once

#include <ntddk.h>

namespace nt::io {

// How the caller's buffer travels with a request: copied through a system buffer, described by
// an MDL, or handed over as it is, by what the device asks for (reads and writes) or what the
// control code says (device and file-system controls). False when the pool is exhausted.
bool attach_transfer_buffer(PIRP irp, PDEVICE_OBJECT device, PVOID buffer, ULONG length, bool read);
bool attach_control_buffers(PIRP irp, ULONG code, PVOID input, ULONG input_length, PVOID output,
                            ULONG output_length);

// A query's answer: the driver fills a system buffer, which is copied back to the caller's buffer
// for as many bytes as the request's information says.
bool attach_answer_buffer(PIRP irp, PVOID output, ULONG length);

// Frees the system buffer of a request that ends. A control or information request's buffer
// may carry a caller's secret (a mount's password) and is wiped first; a read's or a write's
// holds bulk data, not worth the time.
void free_system_buffer(PIRP irp);

// Frees a request that was built but never sent, with the buffers attached to it.
void discard_unsent(PIRP irp);

} // namespace nt::io
