// The registry's calls as a program makes them.
#pragma once

#include "host/client/Proxy.h"
#include "host/registry/RegistryCalls.h"

namespace host::registry {

KORV_CLIENT_PROXY(KORV_REGISTRY_CALLS)

} // namespace host::registry
