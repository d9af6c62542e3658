// The broadcasts programs send to every watching program. Their replies carry Win32 errors.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/wire/Call.h"

namespace host::broadcasts {

constexpr std::uint8_t endpoint = 4;
using EndpointStatus = DWORD;

#pragma pack(push, 1)
struct DeviceBroadcastRecord {
    std::uint32_t event;
    std::uint32_t unit_mask;
    std::uint16_t flags;
    std::uint16_t reserved;
};
static_assert(sizeof(DeviceBroadcastRecord) == 12);

// Followed by the two items' bytes.
struct ShellChangeRecord {
    std::int32_t event;
    std::uint32_t item_kind;
    std::uint32_t item1_bytes;
    std::uint32_t item2_bytes;
};
static_assert(sizeof(ShellChangeRecord) == 16);
#pragma pack(pop)

constexpr std::uint32_t max_shell_body = sizeof(ShellChangeRecord) + 2 * wire::max_path_bytes;

} // namespace host::broadcasts

namespace host {

// A broadcast's codec; a watch's event frames carry the same bodies (BroadcastEvents.h).
void put(wire::Writer &out, const DeviceBroadcast &broadcast);
wire::Fault take(wire::Reader &in, DeviceBroadcast &broadcast);
void put(wire::Writer &out, const ShellChange &change);
wire::Fault take(wire::Reader &in, ShellChange &change);

} // namespace host

namespace host::broadcasts {

using wire::Nothing;

#define KORV_BROADCAST_CALLS(CALL)                                                                             \
    CALL(send_device_broadcast, DeviceBroadcast, Nothing, socket)                                            \
    CALL(notify_shell_change, ShellChange, Nothing, socket)

KORV_WIRE_DECLARE_CALLS(KORV_BROADCAST_CALLS)

} // namespace host::broadcasts
