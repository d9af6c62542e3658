// The extra request of the stand-in driver: the last mount record it was sent, as it came.
#pragma once

#include <ntdef.h>
#include <devioctl.h>

namespace engine::testing {

// Outside the codes the real driver defines.
constexpr ULONG standin_last_mount = CTL_CODE(FILE_DEVICE_DISK, 0x8F0, METHOD_BUFFERED, FILE_ANY_ACCESS);

} // namespace engine::testing
