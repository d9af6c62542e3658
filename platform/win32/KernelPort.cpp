#include "win32/KernelPort.h"

#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "win32/ProcessEnvironment.h"

#include <cstdio>
#include <mutex>

namespace win32 {
namespace {

class RemotePort final : public KernelPort {
public:
    explicit RemotePort(host::UniqueFd connection) : remote_(std::move(connection)) {}
    host::KernelServices &kernel() override { return remote_; }
    host::ServiceControl &services() override { return remote_; }
    host::RegistryControl &registry() override { return remote_; }
    host::BroadcastControl &broadcasts() override { return remote_; }

private:
    host::RemoteKernel remote_;
};

struct PortSlot {
    std::mutex lock;
    std::shared_ptr<KernelPort> port;
    bool connect_failed = false;
};

PortSlot &slot()
{
    static PortSlot instance;
    return instance;
}

} // namespace

platform::Result<std::shared_ptr<KernelPort>, std::string> connect_remote_port(const std::filesystem::path &machine)
{
    auto connection = host::connect_or_start_host(machine);
    if (!connection)
        return platform::fail(connection.error());
    if (!connection.value().start_log.empty())
        std::fprintf(stderr, "korvana: the machine started saying: %s\n", connection.value().start_log.c_str());
    return std::shared_ptr<KernelPort>(std::make_shared<RemotePort>(std::move(connection.value().socket)));
}

std::shared_ptr<KernelPort> kernel_port()
{
    PortSlot &s = slot();
    std::lock_guard guard(s.lock);
    if (!s.port && !s.connect_failed) {
        auto port = connect_remote_port(program_machine());
        if (port) {
            s.port = std::move(port.value());
        } else {
            // Said once: every later call fails the way a missing device does.
            std::fprintf(stderr, "korvana: %s\n", port.error().c_str());
            s.connect_failed = true;
        }
    }
    return s.port;
}

void install_kernel_port(std::shared_ptr<KernelPort> port)
{
    PortSlot &s = slot();
    std::lock_guard guard(s.lock);
    s.port = std::move(port);
    s.connect_failed = false;
}

} // namespace win32
