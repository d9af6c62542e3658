#pragma once

#include <ntddk.h>

namespace nt::fs::ntfs {

// The NTFS file system (\FileSystem\Ntfs) through libntfs-3g, mounted on the first open of a disk
// volume whose boot sector names NTFS and which libntfs-3g mounts.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

} // namespace nt::fs::ntfs
