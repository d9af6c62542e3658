// The service manager's calls as a program makes them.
#pragma once

#include "host/client/Proxy.h"
#include "host/services/ServiceCalls.h"

namespace host::services {

KORV_CLIENT_PROXY(KORV_SERVICE_CALLS)

} // namespace host::services
