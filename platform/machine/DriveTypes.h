// What GetDriveType answers for the device a drive letter leads to.
#pragma once

#include "host/kernel/KernelServices.h"

#include <ntddk.h>

namespace machine {

// Told by the device's type and characteristics, as Windows tells it: removable media (floppies
// among them) are removable, CD-ROMs cdrom, remote devices remote, every other disk fixed.
host::DriveType drive_type_of(const DEVICE_OBJECT &device);

// The type machine.conf gives a folder drive ("fixed", "removable", ...).
host::DriveType drive_type_named(const std::string &name);

} // namespace machine
