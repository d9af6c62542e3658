#pragma once

#include <ntddk.h>

namespace nt::fs::raw {

// The file system of last resort: it mounts every disk volume no other file system recognises
// and passes whole-volume reads, writes and device controls to the device below.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

} // namespace nt::fs::raw
