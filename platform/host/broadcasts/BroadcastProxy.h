// The broadcasts as a program sends them.
#pragma once

#include "host/broadcasts/BroadcastCalls.h"
#include "host/client/Proxy.h"

namespace host::broadcasts {

KORV_CLIENT_PROXY(KORV_BROADCAST_CALLS)

} // namespace host::broadcasts
