/*
 * Builds a port whose service manager, registry, plug and play and broadcasts are members of the
 * port itself, set up around a kernel the caller goes on owning.
 */
#include "win32/InProcessPort.h"

#include "host/broadcasts/BroadcastHub.h"
#include "host/pnp/PlugAndPlay.h"
#include "host/registry/Registry.h"
#include "host/services/ServiceManager.h"

namespace win32 {
namespace {

class InProcessPort final : public KernelPort {
public:
    InProcessPort(host::KernelServices &kernel, bool administrator, const std::filesystem::path &registry_folder)
        : services_(kernel, administrator), registry_(registry_folder, administrator),
          devices_(kernel, registry_.as_system()),
          broadcasts_(kernel)
    {
    }
    // Callers get the plug and play object rather than the kernel passed in, so their kernel calls
    // reach devices_ first.
    host::KernelServices &kernel() override { return devices_; }
    host::ServiceControl &services() override { return services_; }
    host::RegistryControl &registry() override { return registry_; }
    host::BroadcastControl &broadcasts() override { return broadcasts_; }

private:
    host::ServiceManager services_;
    // Must stay above devices_: members are built in the order declared, and devices_ is built
    // from registry_.as_system().
    host::Registry registry_;
    host::PlugAndPlay devices_;
    host::BroadcastHub broadcasts_;
};

} // namespace

std::shared_ptr<KernelPort> make_in_process_port(host::KernelServices &kernel, bool administrator,
                                                 const std::filesystem::path &registry_folder)
{
    return std::make_shared<InProcessPort>(kernel, administrator, registry_folder);
}

} // namespace win32
