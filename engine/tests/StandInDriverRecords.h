// The extra requests of the stand-in driver: the last mount record it was sent, as it came, and
// the dismount requests it has answered.
#pragma once

#include <ntdef.h>
#include <devioctl.h>

namespace engine::testing {

// Outside the codes the real driver defines.
constexpr ULONG standin_last_mount = CTL_CODE(FILE_DEVICE_DISK, 0x8F0, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr ULONG standin_dismounts = CTL_CODE(FILE_DEVICE_DISK, 0x8F1, METHOD_BUFFERED, FILE_ANY_ACCESS);

// The one password the stand-in mounts with; the volume it lists is made with Serpent (chain 4).
constexpr const char *standin_password = "mount as serpent";
constexpr int standin_chain = 4;
constexpr unsigned long long standin_volume_size = 1048576;

#pragma pack(push, 1)
struct StandInDismounts {
    ULONG unforced; // each answered "in use"
    ULONG forced;
};
#pragma pack(pop)

} // namespace engine::testing
