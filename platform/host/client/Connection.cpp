/*
 * Opens a lane for each calling thread over the connection's own socket, which otherwise serves
 * only to notice the host's end. Once that socket is reset, no new lane can be opened.
 */
#include "host/client/Connection.h"

#include "host/wire/ConnectionCalls.h"

#include <cstring>

namespace host::client {

Connection::Connection(UniqueFd socket) : socket_(std::move(socket)), lanes_(std::make_shared<ThreadLanes>()) {}

Connection::~Connection() = default;

std::unique_ptr<Lane> Connection::open_lane()
{
    std::lock_guard guard(lock_);
    if (!socket_)
        return nullptr;
    UniqueFd passed[2];
    auto reply = call_for_descriptors(socket_.get(), connection::calls::open_lane::op, ++sequence_, passed);
    if (!reply) {
        // Without a usable reply the stream's position is unknown, so the socket is given up for
        // good; a refusal below leaves it open for another try.
        socket_.reset();
        return nullptr;
    }
    wire::NumberRecord size{};
    // passed[0] is the lane's socket and is required; passed[1] is the shared memory and may be
    // absent.
    if (!NT_SUCCESS(reply->status) || !passed[0] || reply->payload.size() != sizeof(size))
        return nullptr;
    std::memcpy(&size, reply->payload.data(), sizeof(size));
    // Without shared memory the lane works over its socket alone, only slower.
    Channel channel;
    if (passed[1] && size.number == channel_size)
        channel = Channel::map(std::move(passed[1]));
    return std::make_unique<Lane>(std::move(passed[0]), std::move(channel));
}

Lane *Connection::lane()
{
    return lanes_->of_this_thread([this] { return open_lane(); });
}

NtResult<UniqueFd> Connection::open_watch()
{
    Lane *lane = this->lane();
    UniqueFd socket;
    auto reply = lane ? lane->call_for_descriptors(connection::calls::watch::op, std::span(&socket, 1)) : std::nullopt;
    if (!reply)
        return platform::fail(connection_lost_status);
    if (!NT_SUCCESS(reply->status))
        return platform::fail(static_cast<NTSTATUS>(reply->status));
    if (!socket)
        return platform::fail(STATUS_UNSUCCESSFUL);
    return socket;
}

void Connection::wait_for_disconnect()
{
    // Held until the host closes, so a thread that needs a new lane meanwhile waits in open_lane
    // and then finds the socket gone.
    std::lock_guard guard(lock_);
    if (!socket_)
        return;
    std::byte ignored[64];
    while (read_fully(socket_.get(), ignored)) {
    }
    socket_.reset();
}

} // namespace host::client
