/*
 * Hands a program's broadcast calls to the BroadcastControl given at construction and returns its
 * error code; the caller and the empty reply go unused.
 */
#include "host/broadcasts/BroadcastStub.h"

namespace host::broadcasts {

using server::Caller;
using wire::Out;

KORV_SERVER_ROUTES(Stub, KORV_BROADCAST_CALLS)

DWORD Stub::send_device_broadcast(Caller &, const DeviceBroadcast &arguments, Out<Nothing> &)
{
    return broadcasts_.send_device_broadcast(arguments);
}

DWORD Stub::notify_shell_change(Caller &, const ShellChange &arguments, Out<Nothing> &)
{
    return broadcasts_.notify_shell_change(arguments);
}

} // namespace host::broadcasts
