/*
 * Turns a checked request into a reply frame: the op picks an endpoint, which works through the
 * session's handle table, and its status lands in a head reserved ahead of the payload. Several
 * lanes may be in here at once, so the router must be complete beforehand and outlive the session.
 */
#include "host/server/Session.h"

#include "host/wire/ConnectionCalls.h"

#include <cstring>

namespace host {

Session::Session(const server::Router &router, BroadcastControl &broadcasts, pid_t pid, bool administrator)
    : router_(router), broadcasts_(broadcasts), pid_(pid), administrator_(administrator)
{
}

Session::~Session()
{
    // Server::serve has joined the lanes by now, so no request can still be using a handle
    // released here.
    for (const auto &[endpoint, target] : handles_.take_all())
        if (server::Endpoint *owner = router_.endpoint(endpoint))
            owner->release(target);
}

NtResult<UniqueFd> Session::watch_drives()
{
    // Held from the count to the push, or two lanes could both take the last free place.
    std::lock_guard guard(watches_lock_);
    if (drive_watches_.size() >= connection::max_watches)
        return platform::fail(STATUS_INSUFFICIENT_RESOURCES);
    auto broadcast = open_drive_broadcast(broadcasts_, pid_);
    if (!broadcast)
        return platform::fail(broadcast.error());
    drive_watches_.push_back(std::move(broadcast.value().watch));
    return std::move(broadcast.value().receiver);
}

std::vector<std::byte> Session::status_reply(wire::Op op, std::uint32_t sequence, std::int32_t status,
                                             std::span<const std::byte> payload)
{
    wire::Writer out;
    out.put(wire::FrameHeader{});
    out.put(wire::ReplyHead{status});
    out.put_bytes(payload);
    wire::finish_frame(out, op, sequence);
    return out.take_buffer();
}

bool Session::answer(const wire::FrameHeader &header, std::span<const std::byte> body, wire::Writer &out)
{
    out.put(wire::FrameHeader{});
    std::size_t head_at = out.size();
    out.put(wire::ReplyHead{});
    server::Caller caller{handles_, pid_, administrator_};
    std::int32_t status = STATUS_NOT_IMPLEMENTED;
    server::Endpoint *endpoint = router_.endpoint(wire::endpoint_of(header.op));
    if (endpoint && !caller.administrator && endpoint->for_administrators(wire::call_of(header.op))) {
        status = endpoint->access_denied();
    } else if (endpoint) {
        auto answered = endpoint->answer(caller, wire::call_of(header.op), body, out);
        status = answered ? answered.value() : endpoint->refusal(answered.error());
        // Drops any payload written before the failure, so a refusal carries its head alone.
        if (!answered)
            out.truncate(head_at + sizeof(wire::ReplyHead));
    }
    // The frame stays unfinished; answer_from_memory sees the overflow and replies
    // STATUS_BUFFER_TOO_SMALL instead. The endpoint has already run, so its stop request still
    // counts.
    if (out.overflowed())
        return caller.stop_host;
    wire::ReplyHead head{status};
    std::memcpy(out.written().data() + head_at, &head, sizeof(head));
    wire::finish_frame(out, header.op, header.sequence);
    return caller.stop_host;
}

} // namespace host
