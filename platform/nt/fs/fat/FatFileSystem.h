#pragma once

#include <ntddk.h>

namespace nt::fs::fat {

// The FAT file system (\FileSystem\Fastfat): FAT12, FAT16 and FAT32 volumes with long names,
// mounted on the first open of a disk volume whose boot sector it recognises.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

} // namespace nt::fs::fat
