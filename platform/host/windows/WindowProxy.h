// The window station as a program calls it.
#pragma once

#include "host/client/Proxy.h"
#include "host/windows/WindowCalls.h"

namespace host::windows {

KORV_CLIENT_PROXY(KORV_WINDOWS_CALLS)

} // namespace host::windows
