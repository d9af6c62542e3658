/*
 * Carries a request to the host and waits for its reply, over the lane's socket or through shared
 * memory. In memory, a request is announced by raising a sequence number and answered when the
 * host's number reaches the same value; the socket then serves only to wake a sleeping host and to
 * show that it has gone. A failed exchange drops the lane's socket.
 */
#include "host/client/Lane.h"

#include "host/wire/ConnectionCalls.h"

#include <poll.h>

#include <cstring>

namespace host::client {
namespace {

using namespace wire;

// How long a client sleeps on the lane before it looks whether the host is still there.
constexpr std::chrono::milliseconds host_check_interval{50};
// Replies that come with descriptors carry a record at most.
constexpr std::uint32_t max_descriptor_reply_body = 64;

bool answers(const FrameHeader &header, Op op, std::uint32_t sequence, std::size_t room)
{
    // The lower limit lets callers copy a ReplyHead out of the body without another check.
    return header.version == protocol_version && header.sequence == sequence && header.op == op &&
           header.body_length >= sizeof(ReplyHead) && header.body_length <= room;
}

} // namespace

std::optional<DescriptorReply> call_for_descriptors(int socket, Op op, std::uint32_t sequence,
                                                    std::span<UniqueFd> descriptors)
{
    Writer request;
    request.put(FrameHeader{});
    finish_frame(request, op, sequence);
    FrameHeader header{};
    // The descriptors are collected with the header's bytes, so the header cannot be taken by a
    // plain read first.
    if (!write_fully(socket, request.written()) ||
        !receive_with_descriptors(socket, std::as_writable_bytes(std::span(&header, 1)), descriptors) ||
        !answers(header, op, sequence, max_descriptor_reply_body))
        return std::nullopt;
    std::vector<std::byte> body(header.body_length);
    if (!read_fully(socket, body))
        return std::nullopt;
    ReplyHead head{};
    std::memcpy(&head, body.data(), sizeof(head));
    return DescriptorReply{head.status, {body.begin() + sizeof(head), body.end()}};
}

std::nullopt_t Lane::broken()
{
    socket_.reset();
    return std::nullopt;
}

std::optional<DescriptorReply> Lane::call_for_descriptors(Op op, std::span<UniqueFd> descriptors)
{
    if (!socket_)
        return std::nullopt;
    if (channel_)
        channel_.control().socket_frame_pending.store(1, std::memory_order_seq_cst);
    auto reply = client::call_for_descriptors(socket_.get(), op, ++sequence_, descriptors);
    if (!reply)
        return broken();
    return reply;
}

std::optional<std::span<const std::byte>> Lane::exchange_in_memory(Op op, std::uint32_t sequence)
{
    ChannelControl &control = channel_.control();
    std::uint32_t previous = lane_sequence_++;
    control.request_sequence.store(lane_sequence_, std::memory_order_seq_cst);
    // The new number is stored before this flag is read, both in one total order: a host that
    // raises the flag and then looks at the number cannot miss both the number and the doorbell.
    if (control.host_sleeping.load(std::memory_order_seq_cst)) {
        Writer doorbell;
        put_request<connection::calls::doorbell>(doorbell, {}, 0);
        if (!write_fully(socket_.get(), doorbell.written()))
            return broken();
    }
    // With previous at 7 the request is number 8, and the reply is there when reply_sequence turns
    // 8; the acquire load keeps the reads of the reply area behind it.
    auto answered = [&] { return control.reply_sequence.load(std::memory_order_acquire) == lane_sequence_; };
    auto started = std::chrono::steady_clock::now();
    bool spin = spins_;
    while (!answered()) {
        if (spin && spin_until(answered))
            break;
        spin = false;
        control.client_sleeping.store(1, std::memory_order_seq_cst);
        // Checked again after client_sleeping is raised, since the reply may have come in between;
        // futex_wait itself returns at once if the value is no longer previous.
        if (control.reply_sequence.load(std::memory_order_seq_cst) == previous)
            futex_wait(control.reply_sequence, previous, host_check_interval);
        control.client_sleeping.store(0, std::memory_order_seq_cst);
        // The host never writes to the lane's socket unasked: anything there now is its end.
        pollfd check{socket_.get(), POLLIN, 0};
        // The reply is looked for first, so one that came just before the host ended is still
        // used.
        if (control.reply_sequence.load(std::memory_order_acquire) == previous && poll(&check, 1, 0) > 0)
            return broken();
    }
    // A fast exchange lets the next one spin; a slow one sends it straight to sleep.
    spins_ = std::chrono::steady_clock::now() - started < channel_spin_time;
    FrameHeader header{};
    auto area = channel_.reply_area();
    std::memcpy(&header, area.data(), sizeof(header));
    if (!answers(header, op, sequence, area.size() - sizeof(FrameHeader)))
        return broken();
    // No copy is made: the result points into the shared area and holds only until the next reply
    // is written there.
    return area.subspan(sizeof(FrameHeader), header.body_length);
}

std::optional<std::span<const std::byte>> Lane::exchange_on_socket(std::span<const std::byte> frame, Op op,
                                                                   std::uint32_t sequence)
{
    if (channel_)
        channel_.control().socket_frame_pending.store(1, std::memory_order_seq_cst);
    int fd = socket_.get();
    FrameHeader header{};
    if (!write_fully(fd, frame) || !read_fully(fd, std::as_writable_bytes(std::span(&header, 1))) ||
        !answers(header, op, sequence, max_reply_body))
        return broken();
    // reply_ is reused, so the next socket exchange overwrites the bytes returned here.
    reply_.resize(header.body_length);
    if (!read_fully(fd, reply_))
        return broken();
    return std::span<const std::byte>(reply_);
}

} // namespace host::client
