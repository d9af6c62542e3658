// The kernel host's listener: a Unix socket in the machine's run/ folder, one thread per
// connected client, each with its own Session. run() returns once a client asks for shutdown or
// stop() is called; by then the socket is gone and every session has released its handles.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/kernel/KernelServices.h"
#include "host/registry/RegistryControl.h"
#include "host/services/ServiceControl.h"
#include "host/common/UniqueFd.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class Server {
public:
    Server(KernelServices &kernel, ServiceControl &services, RegistryControl &registry, BroadcastControl &broadcasts);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds and listens; false with errno set when the socket cannot be made.
    bool listen(const std::filesystem::path &socket_path);
    void run();
    // Safe from any thread, and from a signal handler's thread through its own pipe.
    void stop();

    // The process ids of the connected clients, as the socket's peer credentials give them.
    std::vector<pid_t> client_pids() const;
    // Kernel and service handles all clients hold in all.
    std::size_t open_handles() const;
    // Blocks until exactly `count` clients are connected, their sessions set up or torn down.
    void wait_for_clients(std::size_t count) const;

private:
    struct Connection;

    void serve(Connection &connection);
    void reap_finished();

    KernelServices &kernel_;
    ServiceControl &services_;
    RegistryControl &registry_;
    BroadcastControl &broadcasts_;
    std::filesystem::path socket_path_;
    UniqueFd listener_;
    UniqueFd wake_read_, wake_write_;
    std::atomic<bool> stopping_{false};
    // Lock order: connections_lock_ before a session's own work; sessions never take it.
    mutable std::mutex connections_lock_;
    mutable std::condition_variable clients_changed_;
    std::list<Connection> connections_;
    std::size_t live_clients_ = 0;
};

} // namespace host
