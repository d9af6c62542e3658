// The client end of the kernel host: the kernel, the service manager, the registry and the
// broadcasts of a machine as a program sees them, all over one connection (Connection.h), each
// through its endpoint's proxy.
#pragma once

#include "host/broadcasts/RemoteBroadcasts.h"
#include "host/client/Connection.h"
#include "host/kernel/RemoteKernelServices.h"
#include "host/registry/RemoteRegistry.h"
#include "host/services/RemoteServiceControl.h"

namespace host {

class RemoteKernel final : public client::Connection,
                           public RemoteKernelServices,
                           public RemoteServiceControl,
                           public RemoteRegistry,
                           public RemoteBroadcasts {
public:
    explicit RemoteKernel(UniqueFd connection)
        : client::Connection(std::move(connection)), RemoteKernelServices(this->connection()),
          RemoteServiceControl(this->connection()), RemoteRegistry(this->connection()),
          RemoteBroadcasts(this->connection())
    {
    }

private:
    client::Connection &connection() { return *this; }
};

} // namespace host
