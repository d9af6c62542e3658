// The calls of a connection itself rather than of an endpoint behind it, answered by the
// host's stream loop: opening a thread's lane (its socket and its shared file, Channel.h, go
// with the reply, whose NumberRecord is the file's size, zero when there is none), ringing the
// lane's doorbell (a host sleeping on the lane's socket while a request waits in its shared
// memory wakes; a doorbell has no reply), and opening a watch: a socket of its own, passed with
// the reply, on which the host pushes broadcast events (broadcasts/BroadcastEvents.h) until the
// client closes it or its session ends.
#pragma once

#include "host/wire/Call.h"

#include <ntdef.h>

namespace host::connection {

constexpr std::uint8_t endpoint = 0;
using EndpointStatus = NTSTATUS;

#define KORV_CONNECTION_CALLS(CALL)                                                                            \
    CALL(open_lane, ::host::wire::Nothing, ::host::wire::NumberRecord, socket)                               \
    CALL(doorbell, ::host::wire::Nothing, ::host::wire::Nothing, socket)                                     \
    CALL(watch, ::host::wire::Nothing, ::host::wire::Nothing, socket)

KORV_WIRE_DECLARE_CALLS(KORV_CONNECTION_CALLS)

// The most watch sockets one session may hold.
constexpr std::size_t max_watches = 16;

} // namespace host::connection
