// A port to a kernel a test process holds itself, with the host's own service manager, registry,
// plug and play and broadcasts running in the process. It links the host's server code, which a
// program never does, so it is a library of its own.
#pragma once

#include "win32/KernelPort.h"

namespace win32 {

// A kernel in this process, with a service manager, broadcasts and a registry of its own; the registry keeps
// its hives in `registry_folder`, or in memory only when that is empty.
std::shared_ptr<KernelPort> make_in_process_port(host::KernelServices &kernel, bool administrator,
                                                 const std::filesystem::path &registry_folder = {});

} // namespace win32
