/*
 * Sends broadcasts as calls through the proxy and hears them on a watch socket opened anew for
 * each listener.
 */
#include "host/broadcasts/RemoteBroadcasts.h"

#include "host/client/DriveWatchReceiver.h"
#include "host/client/WinAnswers.h"

namespace host {

DWORD RemoteBroadcasts::send_device_broadcast(const DeviceBroadcast &broadcast)
{
    return client::error_of(proxy_.send_device_broadcast(broadcast));
}

DWORD RemoteBroadcasts::notify_shell_change(const ShellChange &change)
{
    return client::error_of(proxy_.notify_shell_change(change));
}

NtResult<std::unique_ptr<DriveWatch>> RemoteBroadcasts::watch_broadcasts(BroadcastListener listener)
{
    auto socket = connection_.open_watch();
    if (!socket)
        return platform::fail(socket.error());
    // The receiver owns the socket and starts its thread at once, so the listener may be called
    // before this returns.
    return std::unique_ptr<DriveWatch>(std::make_unique<DriveWatchReceiver>(std::move(socket.value()), std::move(listener)));
}

} // namespace host
