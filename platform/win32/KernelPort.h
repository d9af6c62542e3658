// How a program's user-mode calls reach the machine's kernel and service manager. A program run
// on a machine talks to the machine's kernel host over its socket (starting the host when none
// runs); a test process may install a port to a kernel it holds itself (InProcessPort.h).
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/kernel/KernelServices.h"
#include "host/registry/RegistryControl.h"
#include "host/services/ServiceControl.h"
#include "host/windows/RemoteWindowStation.h"

#include <filesystem>
#include <memory>
#include <string>

namespace win32 {

class KernelPort {
public:
    virtual ~KernelPort() = default;
    virtual host::KernelServices &kernel() = 0;
    virtual host::ServiceControl &services() = 0;
    virtual host::RegistryControl &registry() = 0;
    virtual host::BroadcastControl &broadcasts() = 0;
    // The session's window station; a kernel of the process's own has none.
    virtual host::RemoteWindowStation *windows() { return nullptr; }
};

// The kernel host of `machine`, started when it is not running.
platform::Result<std::shared_ptr<KernelPort>, std::string> connect_remote_port(const std::filesystem::path &machine);

// The port the calls use: the installed one, else a connection to the machine the program runs
// on, made at the first call that needs it. Null when the machine cannot be reached.
std::shared_ptr<KernelPort> kernel_port();
// Replaces the process's port; null goes back to connecting on demand. Handles opened through
// the old port keep it alive until they are closed.
void install_kernel_port(std::shared_ptr<KernelPort> port);

} // namespace win32
