#include "host/server/Server.h"

#include "host/common/SocketAddress.h"
#include "host/server/Session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr int listen_backlog = 64;

} // namespace

Server::Server(KernelServices &kernel, ServiceControl &services, RegistryControl &registry,
               BroadcastControl &broadcasts, bool user_is_administrator)
    : broadcasts_(broadcasts), kernel_stub_(kernel), services_stub_(services), registry_stub_(registry),
      broadcasts_stub_(broadcasts), user_is_administrator_(user_is_administrator)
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

namespace {

UniqueFd listening_socket(const std::filesystem::path &socket_path)
{
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    ::unlink(socket_path.c_str());
    if (!bind_socket(socket.get(), socket_path) || ::listen(socket.get(), listen_backlog) != 0)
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
    char byte = 1;
    if (wake_write_)
        [[maybe_unused]] auto ignored = ::write(wake_write_.get(), &byte, 1);
}

void Server::run()
{
    while (!stopping_) {
        pollfd fds[3] = {{listener_.get(), POLLIN, 0}, {owner_listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[2].revents || stopping_)
            break;
        if (fds[0].revents & POLLIN)
            accept_client(listener_.get(), user_is_administrator_);
        if (fds[1].revents & POLLIN)
            accept_client(owner_listener_.get(), true);
    }
    // No new client may find the sockets once shutdown has begun.
    for (const std::filesystem::path *path : {&socket_path_, &owner_socket_path_})
        if (!path->empty())
            ::unlink(path->c_str());
    listener_.reset();
    owner_listener_.reset();
}

void Server::accept_client(int listener, bool administrator)
{
    UniqueFd client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!client)
        return;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    ::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length);
    reap_finished();
    std::lock_guard guard(connections_lock_);
    Connection &connection = connections_.emplace_back();
    connection.socket = std::move(client);
    connection.pid = credentials.pid;
    connection.administrator = administrator;
    connection.worker = std::thread([this, &connection] { serve(connection); });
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
