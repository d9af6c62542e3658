#include "host/server/Server.h"

#include "host/common/SocketAddress.h"
#include "host/server/Session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

ucred peer_credentials(int socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length);
    return credentials;
}

} // namespace

Server::Server(KernelServices &kernel, ServiceControl &services, RegistryControl &registry,
               BroadcastControl &broadcasts, ServerLimits limits)
    : broadcasts_(broadcasts), kernel_stub_(kernel), services_stub_(services), registry_stub_(registry),
      broadcasts_stub_(broadcasts), limits_(limits)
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

bool Server::listen(const std::filesystem::path &socket_path)
{
    // Non-blocking, so the loop may try to accept after a rest without waiting on the listener.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return false;
    ::unlink(socket_path.c_str());
    if (!bind_socket(socket.get(), socket_path) || ::listen(socket.get(), listen_backlog) != 0)
        return false;
    socket_path_ = socket_path;
    listener_ = std::move(socket);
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
        // While out of descriptors the listener stays ready with the clients it cannot take, so
        // it is left out of the wait until the rest is over or a client has gone.
        pollfd fds[2] = {{wake_read_.get(), POLLIN, 0}, {waiting_for_descriptors ? -1 : listener_.get(), POLLIN, 0}};
        if (::poll(fds, 2, waiting_for_descriptors ? descriptor_wait_ms : -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            drain_wakes();
        // What finished clients held comes back before anyone new is let in.
        reap_finished();
        if (stopping_)
            break;
        if (waiting_for_descriptors || (fds[1].revents & POLLIN))
            waiting_for_descriptors = !accept_client();
    }
    // No new client may find the socket once shutdown has begun.
    if (!socket_path_.empty())
        ::unlink(socket_path_.c_str());
    listener_.reset();
}

bool Server::accept_client()
{
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) {
        int error = errno;
        if (!out_of_descriptors(error))
            return true;
        if (time_to_tell(told_out_of_descriptors_))
            std::fprintf(stderr, "korvana-kernel-host: out of descriptors (%s); new clients wait until others go\n",
                         std::strerror(error));
        return false;
    }
    take_client(std::move(client));
    return true;
}

// Every check an accepted client must pass, in turn, before a thread serves it; one that fails
// is closed unanswered.
void Server::take_client(UniqueFd client)
{
    ucred credentials = peer_credentials(client.get());
    if (!admit_within_bound())
        return;
    start_connection(std::move(client), credentials.pid);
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

void Server::start_connection(UniqueFd client, pid_t pid)
{
    std::lock_guard guard(connections_lock_);
    Connection &connection = connections_.emplace_back();
    connection.socket = std::move(client);
    connection.pid = pid;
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
