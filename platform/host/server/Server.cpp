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
// How long the accept loop rests when the host is out of descriptors, unless a client goes
// meanwhile and gives some back.
constexpr int descriptor_wait_ms = 50;

// A trouble of the accept loop goes to the log at most this often.
constexpr auto log_quiet_time = std::chrono::minutes(1);

bool time_to_tell(std::chrono::steady_clock::time_point &last_told)
{
    auto now = std::chrono::steady_clock::now();
    if (last_told != std::chrono::steady_clock::time_point{} && now - last_told < log_quiet_time)
        return false;
    last_told = now;
    return true;
}

bool out_of_descriptors(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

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
               BroadcastControl &broadcasts, bool user_is_administrator, ServerLimits limits)
    : broadcasts_(broadcasts), kernel_stub_(kernel), services_stub_(services), registry_stub_(registry),
      broadcasts_stub_(broadcasts), user_is_administrator_(user_is_administrator), limits_(limits)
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
            if (c.socket)
                ::shutdown(c.socket.get(), SHUT_RDWR);
        connections.splice(connections.end(), connections_);
    }
    for (Connection &c : connections)
        c.worker.join();
}

void Server::add_endpoint(server::Endpoint &endpoint)
{
    router_.add(endpoint);
}

namespace {

UniqueFd listening_socket(const std::filesystem::path &socket_path)
{
    // Non-blocking, so the loop may try to accept after a rest without waiting on the listener.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return {};
    ::unlink(socket_path.c_str());
    // Bound inside the machine's 0700 run/, the socket is closed to others before its own mode is set.
    if (!bind_socket(socket.get(), socket_path) || ::chmod(socket_path.c_str(), platform::private_file_mode) != 0 ||
        ::listen(socket.get(), listen_backlog) != 0)
        return {};
    return socket;
}

} // namespace

bool Server::listen(const std::filesystem::path &socket_path)
{
    listener_ = listening_socket(socket_path);
    if (!listener_)
        return false;
    socket_path_ = socket_path;
    return true;
}

bool Server::listen_for_owner(const std::filesystem::path &socket_path)
{
    owner_listener_ = listening_socket(socket_path);
    if (!owner_listener_)
        return false;
    owner_socket_path_ = socket_path;
    return true;
}

void Server::stop()
{
    stopping_ = true;
    wake();
}

void Server::wake()
{
    char byte = 1;
    if (wake_write_)
        [[maybe_unused]] auto ignored = ::write(wake_write_.get(), &byte, 1);
}

void Server::drain_wakes()
{
    char bytes[64];
    while (::read(wake_read_.get(), bytes, sizeof(bytes)) > 0) {
    }
}

void Server::run()
{
    bool waiting_for_descriptors = false;
    while (!stopping_) {
        // While out of descriptors the listeners stay ready with the clients they cannot take, so
        // they are left out of the wait until the rest is over or a client has gone.
        struct Door {
            const UniqueFd &listener;
            bool administrator;
        };
        const Door doors[] = {{listener_, user_is_administrator_}, {owner_listener_, true}};
        pollfd fds[3] = {{wake_read_.get(), POLLIN, 0}};
        for (std::size_t i = 0; i < std::size(doors); ++i)
            fds[i + 1] = {waiting_for_descriptors ? -1 : doors[i].listener.get(), POLLIN, 0};
        if (::poll(fds, std::size(fds), waiting_for_descriptors ? descriptor_wait_ms : -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            drain_wakes();
        // What finished clients held comes back before anyone new is let in.
        reap_finished();
        if (stopping_)
            break;
        bool out_of_room = false;
        for (std::size_t i = 0; i < std::size(doors); ++i)
            if (doors[i].listener && (waiting_for_descriptors || (fds[i + 1].revents & POLLIN)))
                out_of_room |= !accept_client(doors[i].listener.get(), doors[i].administrator);
        waiting_for_descriptors = out_of_room;
    }
    // No new client may find the sockets once shutdown has begun.
    for (const std::filesystem::path *path : {&socket_path_, &owner_socket_path_})
        if (!path->empty())
            ::unlink(path->c_str());
    listener_.reset();
    owner_listener_.reset();
}

bool Server::accept_client(int listener, bool administrator)
{
    UniqueFd client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) {
        int error = errno;
        if (!out_of_descriptors(error))
            return true;
        if (time_to_tell(told_out_of_descriptors_))
            std::fprintf(stderr, "korvana-kernel-host: out of descriptors (%s); new clients wait until others go\n",
                         std::strerror(error));
        return false;
    }
    take_client(std::move(client), administrator);
    return true;
}

// Every check an accepted client must pass, in turn, before a thread serves it; one that fails
// is closed unanswered.
void Server::take_client(UniqueFd client, bool administrator)
{
    std::optional<pid_t> pid = owner_client(client.get());
    if (!pid || !admit_within_bound())
        return;
    start_connection(std::move(client), *pid, administrator);
}

bool Server::admit_within_bound()
{
    std::lock_guard guard(connections_lock_);
    if (connections_.size() < limits_.max_connections)
        return true;
    if (time_to_tell(told_over_bound_))
        std::fprintf(stderr, "korvana-kernel-host: %zu clients connected already; refusing more\n",
                     connections_.size());
    return false;
}

void Server::start_connection(UniqueFd client, pid_t pid, bool administrator)
{
    std::lock_guard guard(connections_lock_);
    Connection &connection = connections_.emplace_back();
    connection.socket = std::move(client);
    connection.pid = pid;
    connection.administrator = administrator;
    connection.worker = server::ServingThread([this, &connection] { serve(connection); });
    if (!connection.worker.started())
        connections_.pop_back();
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
