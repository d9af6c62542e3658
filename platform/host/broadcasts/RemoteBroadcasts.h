// The machine's broadcasts as a program sends and hears them through the host: sent by the
// broadcasts' proxy, heard on a watch socket of the connection, read by a thread of the watch.
#pragma once

#include "host/broadcasts/BroadcastProxy.h"

namespace host {

class RemoteBroadcasts : public BroadcastControl {
public:
    explicit RemoteBroadcasts(client::Connection &connection) : connection_(connection), proxy_(connection) {}

    DWORD send_device_broadcast(const DeviceBroadcast &broadcast) override;
    DWORD notify_shell_change(const ShellChange &change) override;
    NtResult<std::unique_ptr<DriveWatch>> watch_broadcasts(BroadcastListener listener) override;

private:
    client::Connection &connection_;
    broadcasts::Proxy proxy_;
};

} // namespace host
