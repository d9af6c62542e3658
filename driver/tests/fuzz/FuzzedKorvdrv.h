// Korvdrv in a kernel of the fuzzer's own process, with a host folder as C: and a container of it
// mounted on E:, so that dismounts, volume details and links have something real to find.
#pragma once

#include <ntddk.h>

namespace korvdrv::fuzzing {

// Sets the machine up on first use and keeps it for the life of the process; the handle is the
// control device's. A set-up that fails ends the process: no run means anything without it.
HANDLE control_device();

} // namespace korvdrv::fuzzing
