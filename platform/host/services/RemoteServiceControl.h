// The machine's service manager as a program sees it through the host.
#pragma once

#include "host/services/ServiceProxy.h"

namespace host {

class RemoteServiceControl : public ServiceControl {
public:
    explicit RemoteServiceControl(client::Connection &connection) : proxy_(connection) {}

    KORV_SERVICE_CONTROL_OVERRIDES

private:
    services::Proxy proxy_;
};

} // namespace host
