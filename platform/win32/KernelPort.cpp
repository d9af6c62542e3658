/*
 * Connects the process to its machine's kernel host and keeps the port its calls share.
 * kernel_port connects at the first call that finds the slot empty and remembers a failure;
 * install_kernel_port replaces the port and clears that memory. A RemotePort answers for every
 * service with the same RemoteKernel, and joins the window station while it is constructed.
 */
#include "win32/KernelPort.h"

#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "win32/ProcessEnvironment.h"
#include "win32/user32/RemoteStationLink.h"

#include <cstdio>
#include <mutex>

namespace win32 {
namespace {

class RemotePort final : public KernelPort {
public:
    // The process's window model reaches the station from the moment it is connected; a machine
    // whose station cannot be joined still serves everything else.
    explicit RemotePort(host::UniqueFd connection) : remote_(std::move(connection))
    {
        auto link = ui::RemoteStationLink::join(remote_);
        if (link) {
            link_ = std::move(link.value());
            // The window model gets a plain pointer while link_ keeps the ownership, so the
            // destructor has to withdraw it before link_ goes.
            ui::set_station_link(link_.get());
        }
    }
    ~RemotePort() override
    {
        // Another port may have set its own link since; only this port's link is withdrawn.
        if (link_ && ui::station_link() == link_.get())
            ui::set_station_link(nullptr);
    }
    host::KernelServices &kernel() override { return remote_; }
    host::ServiceControl &services() override { return remote_; }
    host::RegistryControl &registry() override { return remote_; }
    host::BroadcastControl &broadcasts() override { return remote_; }
    host::RemoteWindowStation *windows() override { return &remote_; }

private:
    host::RemoteKernel remote_;
    // Goes before the connection it talks through.
    std::unique_ptr<ui::RemoteStationLink> link_;
};

struct PortSlot {
    std::mutex lock;
    std::shared_ptr<KernelPort> port;
    // After a failure, later calls return null at once instead of trying, and reporting, again.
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
    // Held through the whole attempt, so threads that arrive together share one connection instead
    // of each opening their own.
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
    // Without this, installing null after a failed attempt would leave kernel_port returning null.
    s.connect_failed = false;
}

} // namespace win32
