// The streams of a session: the connection's own socket and every lane's, each answered by a host
// thread of its own until it ends.
#include "host/server/Server.h"

#include "host/server/RequestReading.h"
#include "host/server/Session.h"
#include "host/wire/ConnectionCalls.h"

#include "base/Wipe.h"

#include <sys/socket.h>

#include <cstring>

namespace host {
namespace {

using namespace wire;

// One request from a lane's shared memory: decoded from the request area, answered into the
// reply area. Everything the decoder keeps is copied out of the shared memory first, or is data
// the handler reads at once, so a client that scribbles on it meanwhile only spoils its own
// request. Whether the host is to stop.
bool answer_from_memory(const Protocol &protocol, Session &session, Channel &channel, std::uint32_t lane_sequence)
{
    FrameHeader header{};
    std::memcpy(&header, channel.request_area().data(), sizeof(header));
    auto op = protocol.check_request_header(header);
    std::size_t body_room = channel_request_size - sizeof(FrameHeader);
    bool stop = false;
    std::int32_t refusal = STATUS_INVALID_PARAMETER;
    if (op && endpoint_of(op.value()) != connection::endpoint && header.body_length <= body_room) {
        Writer out(channel.reply_area());
        stop = session.answer(header, channel.request_area().subspan(sizeof(FrameHeader), header.body_length), out);
        refusal = out.overflowed() ? STATUS_BUFFER_TOO_SMALL : STATUS_SUCCESS;
    }
    if (refusal != STATUS_SUCCESS) {
        auto reply = Session::status_reply(header.op, header.sequence, refusal);
        std::memcpy(channel.reply_area().data(), reply.data(), reply.size());
    }
    ChannelControl &control = channel.control();
    control.reply_sequence.store(lane_sequence, std::memory_order_seq_cst);
    if (control.client_sleeping.load(std::memory_order_seq_cst))
        futex_wake(control.reply_sequence);
    return stop;
}

// A request's body and its answer may carry a caller's secret (a mount's password, a registry
// value): once the answer is sent, both are wiped. The bulk data of the memory path is not worth it.
void forget_request(const Protocol &protocol, Op op, std::span<std::byte> body, Writer &answer)
{
    if (protocol.path_of(op) == Path::memory)
        return;
    base::wipe(body);
    base::wipe(answer.written());
}

} // namespace

void Server::Lanes::reap()
{
    std::list<Lane> done;
    {
        std::lock_guard guard(lock);
        for (auto it = lanes.begin(); it != lanes.end();) {
            auto next = std::next(it);
            if (it->finished)
                done.splice(done.end(), lanes, it);
            it = next;
        }
    }
    for (Lane &lane : done)
        lane.worker.join();
}

void Server::Lanes::close_all()
{
    std::list<Lane> all;
    {
        std::lock_guard guard(lock);
        for (Lane &lane : lanes)
            ::shutdown(lane.socket.get(), SHUT_RDWR);
        all.splice(all.end(), lanes);
    }
    for (Lane &lane : all)
        lane.worker.join();
}

void Server::serve(Connection &connection)
{
    {
        Session session(router_, broadcasts_, connection.pid, connection.administrator);
        {
            std::lock_guard guard(connections_lock_);
            ++live_clients_;
        }
        clients_changed_.notify_all();
        Lanes lanes;
        serve_stream(connection, session, lanes, connection.socket.get(), Channel{});
        // The program is gone: its threads' lanes go with it, before its handles are released.
        lanes.close_all();
        connection.open_handles = 0;
    }
    // The session has released its handles before anyone may see this connection as finished.
    // Its descriptor goes back at once, for a host out of them to accept the next client.
    {
        std::lock_guard guard(connections_lock_);
        connection.finished = true;
        connection.socket.reset();
        --live_clients_;
    }
    clients_changed_.notify_all();
    wake();
}

// A new lane for a thread of the client: the client's end of its socket and its shared file go
// with the reply; a host thread answers what comes through it from then on.
bool Server::open_lane(Connection &connection, Session &session, Lanes &lanes, int fd, const FrameHeader &header)
{
    lanes.reap();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return write_fully(fd, Session::status_reply(header.op, header.sequence, STATUS_INSUFFICIENT_RESOURCES));
    UniqueFd host_end(ends[0]), client_end(ends[1]);
    // Without shared memory the lane still works over its socket, only slower.
    Channel channel = Channel::create();
    NumberRecord size{channel ? static_cast<std::uint32_t>(channel_size) : 0};
    int passed[2] = {client_end.get(), channel ? channel.file() : -1};
    auto reply = Session::status_reply(header.op, header.sequence, STATUS_SUCCESS,
                                       std::as_bytes(std::span(&size, 1)));
    if (!send_with_descriptors(fd, reply, std::span<const int>(passed, channel ? 2 : 1)))
        return false;
    std::lock_guard guard(lanes.lock);
    Lanes::Lane &lane = lanes.lanes.emplace_back();
    lane.socket = std::move(host_end);
    lane.channel = std::move(channel);
    lane.worker = server::ServingThread([this, &connection, &session, &lanes, &lane] {
        serve_stream(connection, session, lanes, lane.socket.get(), std::move(lane.channel));
        lane.finished = true;
    });
    // Without a thread to answer it, the lane ends on the client at once and is reaped later.
    if (!lane.worker.started()) {
        ::shutdown(lane.socket.get(), SHUT_RDWR);
        lane.finished = true;
    }
    return true;
}

// The connection's own calls; false once the stream cannot go on.
bool Server::answer_connection_call(Connection &connection, Session &session, Lanes &lanes, int fd,
                                    const FrameHeader &header, std::span<const std::byte> body)
{
    auto call = static_cast<connection::Call>(call_of(header.op));
    if (!body.empty())
        return write_fully(fd, Session::status_reply(header.op, header.sequence, STATUS_INVALID_PARAMETER));
    if (call == connection::Call::doorbell)
        return true;
    if (call == connection::Call::open_lane)
        return open_lane(connection, session, lanes, fd, header);
    auto receiver = session.watch_drives();
    if (!receiver)
        return write_fully(fd, Session::status_reply(header.op, header.sequence, receiver.error()));
    return send_with_descriptor(fd, Session::status_reply(header.op, header.sequence, STATUS_SUCCESS),
                                receiver.value().get());
}

void Server::serve_stream(Connection &connection, Session &session, Lanes &lanes, int fd, Channel channel)
{
    const Protocol &protocol = router_.protocol();
    std::uint32_t lane_served = 0;
    base::WipedBytes body;
    server::limit_request_pauses(fd, limits_.idle_request_timeout);
    while (true) {
        // A stream waiting for its next request holds no more than a small buffer.
        server::release_request_body(body);
        if (channel) {
            ChannelControl &control = channel.control();
            auto lane_waiting = [&] { return control.request_sequence.load(std::memory_order_acquire) != lane_served; };
            auto socket_waiting = [&] { return control.socket_frame_pending.load(std::memory_order_acquire) != 0; };
            spin_until([&] { return lane_waiting() || socket_waiting(); });
            if (lane_waiting()) {
                lane_served = control.request_sequence.load(std::memory_order_acquire);
                bool stop_host = answer_from_memory(protocol, session, channel, lane_served);
                connection.open_handles = session.open_handles();
                if (stop_host)
                    stop();
                continue;
            }
            control.socket_frame_pending.store(0, std::memory_order_seq_cst);
            // About to sleep on the socket: a client that posts from now on rings the doorbell.
            control.host_sleeping.store(1, std::memory_order_seq_cst);
            if (lane_waiting()) {
                control.host_sleeping.store(0, std::memory_order_seq_cst);
                continue;
            }
        }
        FrameHeader header{};
        bool received = server::read_request_header(fd, header);
        if (channel) {
            channel.control().host_sleeping.store(0, std::memory_order_seq_cst);
            channel.control().socket_frame_pending.store(0, std::memory_order_seq_cst);
        }
        if (!received)
            break;
        auto op = protocol.check_request_header(header);
        if (!op) {
            // Without a trusted length the stream cannot be followed past this frame.
            NTSTATUS status = op.error() == DecodeError::unknown_operation ? STATUS_NOT_IMPLEMENTED
                                                                           : STATUS_INVALID_PARAMETER;
            if (op.error() == DecodeError::unknown_operation && header.body_length <= max_request_body) {
                if (!server::read_request_body(fd, header.body_length, body) ||
                    !write_fully(fd, Session::status_reply(header.op, header.sequence, status)))
                    break;
                continue;
            }
            write_fully(fd, Session::status_reply(header.op, header.sequence, status));
            break;
        }
        if (!server::read_request_body(fd, header.body_length, body))
            break;
        if (endpoint_of(header.op) == connection::endpoint) {
            if (!answer_connection_call(connection, session, lanes, fd, header, body))
                break;
            continue;
        }
        Writer out;
        bool stop_host = session.answer(header, body, out);
        connection.open_handles = session.open_handles();
        bool sent = write_fully(fd, out.written());
        forget_request(protocol, op.value(), body, out);
        if (!sent)
            break;
        if (stop_host)
            stop();
    }
}

} // namespace host
