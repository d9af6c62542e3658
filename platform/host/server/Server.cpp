#include "host/server/Server.h"

#include "base/PrivateFiles.h"
#include "host/common/OwnerBoundary.h"
#include "host/common/SocketAddress.h"
#include "host/server/Session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace host {
namespace {

constexpr int listen_backlog = 64;

// The pid of a client the host may serve: a process of the machine's owner, the user the host runs
// as. The socket's mode is no boundary, as anyone able to open up run/ can widen it; the peer's
// credentials are.
std::optional<pid_t> owner_client(int client)
{
    std::optional<ucred> peer = peer_of(client);
    if (peer && peer->uid == ::geteuid())
        return peer->pid;
    if (peer)
        std::fprintf(stderr, "korvana-kernel-host: refused a connection of uid %u (pid %d): the machine is uid %u's\n",
                     static_cast<unsigned>(peer->uid), static_cast<int>(peer->pid), static_cast<unsigned>(::geteuid()));
    else
        std::fprintf(stderr, "korvana-kernel-host: refused a connection whose peer is unknown: %s\n", std::strerror(errno));
    return std::nullopt;
}

} // namespace

Server::Server(KernelServices &kernel, ServiceControl &services, RegistryControl &registry,
               BroadcastControl &broadcasts)
    : broadcasts_(broadcasts), kernel_stub_(kernel), services_stub_(services), registry_stub_(registry),
      broadcasts_stub_(broadcasts)
{
    for (server::Endpoint *endpoint : std::initializer_list<server::Endpoint *>{&kernel_stub_, &services_stub_,
                                                                                 &registry_stub_, &broadcasts_stub_})
        router_.add(*endpoint);
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wake_read_.reset(pipe_fds[0]);
        wake_write_.reset(pipe_fds[1]);
    }
}

Server::~Server()
{
    stop();
    std::list<Connection> connections;
    {
        std::lock_guard guard(connections_lock_);
        for (Connection &c : connections_)
            ::shutdown(c.socket.get(), SHUT_RDWR);
        connections.splice(connections.end(), connections_);
    }
    for (Connection &c : connections)
        if (c.worker.joinable())
            c.worker.join();
}

void Server::add_endpoint(server::Endpoint &endpoint)
{
    router_.add(endpoint);
}

bool Server::listen(const std::filesystem::path &socket_path)
{
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return false;
    ::unlink(socket_path.c_str());
    // Bound inside the machine's 0700 run/, the socket is closed to others before its own mode is set.
    if (!bind_socket(socket.get(), socket_path) || ::chmod(socket_path.c_str(), platform::private_file_mode) != 0 ||
        ::listen(socket.get(), listen_backlog) != 0)
        return false;
    socket_path_ = socket_path;
    listener_ = std::move(socket);
    return true;
}

void Server::stop()
{
    stopping_ = true;
    char byte = 1;
    if (wake_write_)
        [[maybe_unused]] auto ignored = ::write(wake_write_.get(), &byte, 1);
}

void Server::run()
{
    while (!stopping_) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents || stopping_)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client)
            continue;
        std::optional<pid_t> pid = owner_client(client.get());
        if (!pid)
            continue;
        reap_finished();
        std::lock_guard guard(connections_lock_);
        Connection &connection = connections_.emplace_back();
        connection.socket = std::move(client);
        connection.pid = *pid;
        connection.worker = std::thread([this, &connection] { serve(connection); });
    }
    // No new client may find the socket once shutdown has begun.
    if (!socket_path_.empty())
        ::unlink(socket_path_.c_str());
    listener_.reset();
}

void Server::reap_finished()
{
    std::list<Connection> done;
    {
        std::lock_guard guard(connections_lock_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            auto next = std::next(it);
            if (it->finished)
                done.splice(done.end(), connections_, it);
            it = next;
        }
    }
    for (Connection &c : done)
        c.worker.join();
}

void Server::wait_for_clients(std::size_t count) const
{
    std::unique_lock guard(connections_lock_);
    clients_changed_.wait(guard, [&] { return live_clients_ == count; });
}

std::vector<pid_t> Server::client_pids() const
{
    std::lock_guard guard(connections_lock_);
    std::vector<pid_t> pids;
    for (const Connection &c : connections_)
        if (!c.finished)
            pids.push_back(c.pid);
    return pids;
}

std::size_t Server::open_handles() const
{
    std::lock_guard guard(connections_lock_);
    std::size_t total = 0;
    for (const Connection &c : connections_)
        total += c.open_handles;
    return total;
}

} // namespace host
