// The client end of the kernel host: the kernel, the service manager, the registry, the
// broadcasts and the window station of a machine as a program sees them, all over one
// connection (Connection.h), each through its endpoint's proxy.
#pragma once

#include "host/broadcasts/RemoteBroadcasts.h"
#include "host/client/Connection.h"
#include "host/kernel/RemoteKernelServices.h"
#include "host/registry/RemoteRegistry.h"
#include "host/services/RemoteServiceControl.h"
#include "host/windows/RemoteWindowStation.h"

namespace host {

class RemoteKernel final : public client::Connection,
                           public RemoteKernelServices,
                           public RemoteServiceControl,
                           public RemoteRegistry,
                           public RemoteBroadcasts,
                           public RemoteWindowStation {
public:
    // The connection is the first base, whole before the proxies that use it are made; no member
    // function of this class may be called for it yet.
    explicit RemoteKernel(UniqueFd connection)
        : client::Connection(std::move(connection)), RemoteKernelServices(*static_cast<client::Connection *>(this)),
          RemoteServiceControl(*static_cast<client::Connection *>(this)),
          RemoteRegistry(*static_cast<client::Connection *>(this)),
          RemoteBroadcasts(*static_cast<client::Connection *>(this)),
          RemoteWindowStation(*static_cast<client::Connection *>(this))
    {
    }
};

} // namespace host
