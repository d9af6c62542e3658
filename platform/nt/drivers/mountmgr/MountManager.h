#pragma once

#include <ntddk.h>

#include <string_view>

namespace nt::drivers::mountmgr {

// \Device\MountPointManager: drive letters for the volumes that arrive, the points drivers create
// and delete, and the arrival and removal of letters to DriveNotification listeners.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

// A volume went away under its links (its disk was unplugged): its drive letters go, and the letter
// is remembered for the volume's next arrival, as the system's mount manager remembers it.
void volume_removed(std::u16string_view device_name);

} // namespace nt::drivers::mountmgr
