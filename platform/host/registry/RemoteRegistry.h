// The machine's registry as a program sees it through the host.
#pragma once

#include "host/registry/RegistryProxy.h"

namespace host {

class RemoteRegistry : public RegistryControl {
public:
    explicit RemoteRegistry(client::Connection &connection) : proxy_(connection) {}

    KORV_REGISTRY_CONTROL_OVERRIDES

private:
    registry::Proxy proxy_;
};

} // namespace host
