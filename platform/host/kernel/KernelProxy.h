// The kernel's calls as a program makes them.
#pragma once

#include "host/client/Proxy.h"
#include "host/kernel/KernelCalls.h"

namespace host::kernel {

KORV_CLIENT_PROXY(KORV_KERNEL_CALLS)

} // namespace host::kernel
