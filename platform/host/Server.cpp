/*
 * Accepts clients on a Unix socket and gives each one a thread and a Session that answers its
 * requests until the client leaves. run() polls the listener and a wake pipe; each accepted client
 * becomes a list node whose thread loops in serve(), taking requests from the socket and, once
 * opened, from a shared-memory lane. connections_lock_ guards the list and the live client count,
 * while stopping_ and the pipe end the accept loop. listen() has to succeed before run() has
 * anything to accept, and the destructor ends and joins whichever threads remain.
 */
#include "host/Server.h"

#include "host/Channel.h"
#include "host/Protocol.h"
#include "host/Session.h"
#include "host/SocketAddress.h"

#include "base/Wipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

// Bounds the clients queued for accept, not the number being served.
constexpr int listen_backlog = 64;

} // namespace

// A node of connections_. The worker keeps a reference to it, so it must stay at one address:
// std::list allows that even when the node is spliced into another list.
struct Server::Connection {
    UniqueFd socket;
    pid_t pid = 0;
    std::atomic<bool> finished{false};
    // Stored by the worker after requests, so that Server::open_handles can add up the counts
    // without touching a Session owned by another thread.
    std::atomic<std::size_t> open_handles{0};
    std::thread worker;
};

Server::Server(KernelServices &kernel, ServiceControl &services, RegistryControl &registry,
               BroadcastControl &broadcasts)
    : kernel_(kernel), services_(services), registry_(registry), broadcasts_(broadcasts)
{
    // Non-blocking, so that stop() cannot hang on a full pipe however often it is called.
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wake_read_.reset(pipe_fds[0]);
        wake_write_.reset(pipe_fds[1]);
    }
}

Server::~Server()
{
    // The connections are moved out under the lock but joined after it is released, because
    // serve() takes the same lock on its way out and a join under it would deadlock. Shutting the
    // sockets down first ends the reads in which workers may be blocked.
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

// A socket file left at the path would make bind fail, so it is unlinked first. The path is kept
// only on success, so run() does not remove a file this server failed to bind.
bool Server::listen(const std::filesystem::path &socket_path)
{
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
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
    // Set before the byte is written, so the woken loop finds it. Nothing here joins a thread,
    // which is why a worker can call this for a shutdown request.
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
        // The byte is not read from the pipe; a readable pipe simply ends the loop.
        if (fds[1].revents || stopping_)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client)
            continue;
        // Zeroed first, so a failed lookup leaves pid 0.
        ucred credentials{};
        socklen_t length = sizeof(credentials);
        ::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length);
        // Takes connections_lock_ itself, so it has to run before the guard below. Finished
        // threads are therefore collected when the next client arrives, or else by the destructor.
        reap_finished();
        std::lock_guard guard(connections_lock_);
        Connection &connection = connections_.emplace_back();
        connection.socket = std::move(client);
        connection.pid = credentials.pid;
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
            // Fetched before the splice: afterwards the iterator belongs to done, and advancing it
            // would leave connections_.
            auto next = std::next(it);
            if (it->finished)
                done.splice(done.end(), connections_, it);
            it = next;
        }
    }
    // A finished worker may still be notifying or shutting down its socket, so the node must
    // outlive the join.
    for (Connection &c : done)
        c.worker.join();
}

namespace {

// One request from the shared-memory lane: decoded from the request area, answered into the reply
// area. Everything the decoder keeps is copied out of the shared memory first, so a client that
// scribbles on it meanwhile only spoils its own request.
void answer_from_lane(Session &session, Channel &channel, std::uint32_t lane_sequence)
{
    using namespace wire;
    // The length is checked and used on this private copy; read again from shared memory, it could
    // have changed after the check.
    FrameHeader header{};
    std::memcpy(&header, channel.request_area().data(), sizeof(header));
    auto op = check_request_header(header);
    std::size_t body_room = channel_request_size - sizeof(FrameHeader);
    std::size_t length = 0;
    if (op && uses_channel(op.value()) && header.body_length <= body_room) {
        auto request = decode_request(op.value(), channel.request_area().subspan(sizeof(FrameHeader), header.body_length));
        if (request)
            length = session.answer_into(request.value(), header.sequence, channel.reply_area());
    }
    // Zero means nothing was written to the reply area: a bad header, an operation not allowed on
    // the lane, a body too long, a failed decode or no answer from the session. The client still
    // gets a reply and does not wait in vain.
    if (length == 0) {
        auto refusal = Session::status_reply(header.op, header.sequence, STATUS_INVALID_PARAMETER);
        std::memcpy(channel.reply_area().data(), refusal.data(), refusal.size());
    }
    ChannelControl &control = channel.control();
    // Publishes the reply, so it comes after the reply bytes. The sleeping flag is read only after
    // this store; the other way round, a client falling asleep between the two steps would get no
    // wake.
    control.reply_sequence.store(lane_sequence, std::memory_order_seq_cst);
    if (control.client_sleeping.load(std::memory_order_seq_cst))
        futex_wake(control.reply_sequence);
}

// A request's body and its answer are wiped once the answer is sent.
void forget_request(wire::Op op, std::span<std::byte> body, std::span<std::byte> reply)
{
    if (!wire::wiped_after_use(op))
        return;
    base::wipe(body);
    base::wipe(reply);
}

} // namespace

void Server::serve(Connection &connection)
{
    using namespace wire;
    {
        Session session(kernel_, services_, registry_, broadcasts_, connection.pid);
        {
            std::lock_guard guard(connections_lock_);
            ++live_clients_;
        }
        clients_changed_.notify_all();
        int fd = connection.socket.get();
        Channel channel;
        // The last lane sequence answered. If it is 0 and the client stores 1, the request is
        // served and reply_sequence becomes 1; the lane then counts as idle until the number
        // changes again.
        std::uint32_t lane_served = 0;
        base::WipedBytes body;
        while (true) {
            if (channel) {
                ChannelControl &control = channel.control();
                auto lane_waiting = [&] { return control.request_sequence.load(std::memory_order_acquire) != lane_served; };
                auto socket_waiting = [&] { return control.socket_frame_pending.load(std::memory_order_acquire) != 0; };
                // The result is not used: whichever way the spin ends, the lane is checked first
                // and the socket is read otherwise.
                spin_until([&] { return lane_waiting() || socket_waiting(); });
                if (lane_waiting()) {
                    lane_served = control.request_sequence.load(std::memory_order_acquire);
                    answer_from_lane(session, channel, lane_served);
                    connection.open_handles = session.open_handles();
                    continue;
                }
                control.socket_frame_pending.store(0, std::memory_order_seq_cst);
                // About to sleep on the socket: a client that posts from now on rings the doorbell.
                control.host_sleeping.store(1, std::memory_order_seq_cst);
                // A request posted just before the flag went up may have come without a doorbell,
                // so the lane is checked once more before the blocking read.
                if (lane_waiting()) {
                    control.host_sleeping.store(0, std::memory_order_seq_cst);
                    continue;
                }
            }
            FrameHeader header{};
            bool received = read_fully(fd, std::as_writable_bytes(std::span(&header, 1)));
            if (channel) {
                channel.control().host_sleeping.store(0, std::memory_order_seq_cst);
                channel.control().socket_frame_pending.store(0, std::memory_order_seq_cst);
            }
            if (!received)
                break;
            auto op = check_request_header(header);
            if (!op) {
                // Without a trusted length the stream cannot be followed past this frame.
                NTSTATUS status = op.error() == DecodeError::unknown_operation ? STATUS_NOT_IMPLEMENTED
                                                                               : STATUS_INVALID_PARAMETER;
                // An unknown operation with an acceptable length can be skipped: its body is read
                // and dropped, the client is told, and the next header is found in place. Other
                // header errors end the connection after the reply.
                if (op.error() == DecodeError::unknown_operation && header.body_length <= max_request_body) {
                    body.resize(header.body_length);
                    if (!read_fully(fd, body) || !write_fully(fd, Session::status_reply(header.op, header.sequence, status)))
                        break;
                    continue;
                }
                write_fully(fd, Session::status_reply(header.op, header.sequence, status));
                break;
            }
            body.resize(header.body_length);
            if (!read_fully(fd, body))
                break;
            auto request = decode_request(op.value(), body);
            // A doorbell gets no reply. It only ends the blocking read, and the next turn of the
            // loop finds the request on the lane.
            if (request && request.value().op == Op::channel_doorbell)
                continue;
            // Handled here and not in Session::answer because a successful reply carries a
            // descriptor.
            if (request && request.value().op == Op::watch_drives) {
                auto receiver = session.watch_drives();
                bool sent = receiver ? send_with_descriptor(fd, Session::status_reply(header.op, header.sequence, STATUS_SUCCESS),
                                                            receiver.value().get())
                                     : write_fully(fd, Session::status_reply(header.op, header.sequence, receiver.error()));
                if (!sent)
                    break;
                continue;
            }
            if (request && request.value().op == Op::open_channel) {
                // Created once per connection; a repeated request gets the same file, and
                // lane_served stays valid. After a failure the connection carries on over the
                // socket.
                if (!channel)
                    channel = Channel::create();
                auto reply = channel ? Session::status_reply(header.op, header.sequence, STATUS_SUCCESS,
                                                             static_cast<std::uint32_t>(channel_size))
                                     : Session::status_reply(header.op, header.sequence, STATUS_NO_MEMORY);
                bool sent = channel ? send_with_descriptor(fd, reply, channel.file()) : write_fully(fd, reply);
                if (!sent)
                    break;
                continue;
            }
            std::vector<std::byte> reply = request ? session.answer(request.value(), header.sequence)
                                                   : Session::status_reply(header.op, header.sequence,
                                                                      STATUS_INVALID_PARAMETER);
            // Stored before the reply is sent, so a client that has its answer finds the count up
            // to date.
            connection.open_handles = session.open_handles();
            bool sent = write_fully(fd, reply);
            // Comes before the check of sent, so a failed write does not skip the wipe.
            forget_request(op.value(), body, reply);
            if (!sent)
                break;
            // The connection stays open until the host has cleaned up and closes it, so that the
            // client that asked can wait for the end of the stream to know the machine is down.
            if (request && request.value().op == Op::shutdown)
                stop();
        }
        connection.open_handles = 0;
    }
    // The session has released its handles before anyone may see this connection as finished.
    {
        std::lock_guard guard(connections_lock_);
        connection.finished = true;
        --live_clients_;
    }
    clients_changed_.notify_all();
    ::shutdown(connection.socket.get(), SHUT_RDWR);
}

void Server::wait_for_clients(std::size_t count) const
{
    std::unique_lock guard(connections_lock_);
    // Waits for equality, not for a minimum: with two clients live, a wait for 1 returns once one
    // of them leaves.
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
