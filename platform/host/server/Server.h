// The kernel host's listener: a Unix socket in the machine's run/ folder, one thread per
// connected client, each with its own Session, and one more for each lane of the client. run() returns once a client asks for shutdown or
// stop() is called; by then the socket is gone and every session has released its handles.
// Out of descriptors, it stops accepting until finished clients have given some back, and goes
// on serving the clients it has meanwhile.
//
// Programs connect on the machine's socket and act with the rights of the machine's user. The
// machine's owner, who plugs its disks from the terminal, comes through a socket of its own and
// acts as an administrator whatever the user is.
#pragma once

#include "host/broadcasts/BroadcastStub.h"
#include "host/kernel/KernelStub.h"
#include "host/registry/RegistryStub.h"
#include "host/server/Router.h"
#include "host/services/ServiceStub.h"
#include "host/kernel/KernelServices.h"
#include "host/registry/RegistryControl.h"
#include "host/services/ServiceControl.h"
#include "host/common/UniqueFd.h"
#include "host/server/ServingThread.h"
#include "host/wire/Channel.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <mutex>
#include <vector>

namespace host {

class Session;

// What one machine's host grants its clients, so that no client, and no crowd of them, takes the
// host down for the others.
struct ServerLimits {
    // Clients connected at once; one more is closed as soon as it is accepted.
    std::size_t max_connections = 1024;
    // How long a client may pause in the middle of sending a request before its connection is closed.
    std::chrono::milliseconds idle_request_timeout{10000};
};

class Server {
public:
    // `user_is_administrator`: the machine's setting for its user, the rights of every program.
    Server(KernelServices &kernel, ServiceControl &services, RegistryControl &registry, BroadcastControl &broadcasts,
           bool user_is_administrator, ServerLimits limits = {});
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Serves one more endpoint, a test's; added before the host listens.
    void add_endpoint(server::Endpoint &endpoint);
    // Binds and listens; false with errno set when the socket cannot be made.
    bool listen(const std::filesystem::path &socket_path);
    // Binds and listens on the owner's socket, as listen() does.
    bool listen_for_owner(const std::filesystem::path &socket_path);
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
    struct Connection {
        UniqueFd socket;
        pid_t pid = 0;
        bool administrator = false;
        std::atomic<bool> finished{false};
        std::atomic<std::size_t> open_handles{0};
        server::ServingThread worker;
    };
    // The lanes of one session: a socket and a shared file each, with a host thread answering it.
    // A lane ends when its client thread closes it or the session ends.
    struct Lanes {
        struct Lane {
            UniqueFd socket;
            Channel channel;
            std::atomic<bool> finished{false};
            server::ServingThread worker;
        };
        std::mutex lock;
        std::list<Lane> lanes;

        // Joins the lanes whose clients have gone; the caller holds no lock.
        void reap();
        // Ends every lane, waiting for the requests they are answering.
        void close_all();
    };

    void serve(Connection &connection);
    // Answers one stream of a session, the connection's own or a lane's, until it ends.
    void serve_stream(Connection &connection, Session &session, Lanes &lanes, int fd, Channel channel);
    bool open_lane(Connection &connection, Session &session, Lanes &lanes, int fd, const wire::FrameHeader &header);
    bool answer_connection_call(Connection &connection, Session &session, Lanes &lanes, int fd,
                                const wire::FrameHeader &header, std::span<const std::byte> body);
    // Takes the next client off a listener, with an administrator's rights or not; false when the
    // host is out of descriptors and must wait for some to come back before it accepts again.
    bool accept_client(int listener, bool administrator);
    void take_client(UniqueFd client, bool administrator);
    bool admit_within_bound();
    void start_connection(UniqueFd client, pid_t pid, bool administrator);
    void reap_finished();
    // Wakes the accept loop to reap or to stop.
    void wake();
    void drain_wakes();

    BroadcastControl &broadcasts_;
    kernel::Stub kernel_stub_;
    services::Stub services_stub_;
    registry::Stub registry_stub_;
    broadcasts::Stub broadcasts_stub_;
    server::Router router_;
    const bool user_is_administrator_;
    ServerLimits limits_;
    std::filesystem::path socket_path_, owner_socket_path_;
    UniqueFd listener_, owner_listener_;
    UniqueFd wake_read_, wake_write_;
    std::atomic<bool> stopping_{false};
    // When the log last heard of each trouble, which may come and go many times a second.
    std::chrono::steady_clock::time_point told_out_of_descriptors_{};
    std::chrono::steady_clock::time_point told_over_bound_{};
    // Lock order: connections_lock_ before a session's own work; sessions never take it.
    mutable std::mutex connections_lock_;
    mutable std::condition_variable clients_changed_;
    std::list<Connection> connections_;
    std::size_t live_clients_ = 0;
};

} // namespace host
