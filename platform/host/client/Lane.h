// One thread's way to the kernel host: a socket of its own and, when the host could make one, a
// shared-memory Channel for the calls that move data. Only its thread uses it, so it takes no
// lock; a call that waits in the host holds up no other thread of the program. Once it breaks,
// every call on it fails.
#pragma once

#include "base/Wipe.h"
#include "host/common/UniqueFd.h"
#include "host/wire/Call.h"
#include "host/wire/Channel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host::client {

// A reply that came with descriptors: its status and its payload.
struct DescriptorReply {
    std::int32_t status = 0;
    std::vector<std::byte> payload;
};

// Sends a bodiless request on `socket` and takes its reply with the descriptors that come with
// it; shared by a lane and by the connection that opens lanes.
std::optional<DescriptorReply> call_for_descriptors(int socket, wire::Op op, std::uint32_t sequence,
                                                    std::span<UniqueFd> descriptors);

class Lane {
public:
    Lane(UniqueFd socket, Channel channel) : socket_(std::move(socket)), channel_(std::move(channel)) {}

    // Sends the request whose body `encode` writes and gives the reply's body, seen in place until
    // the lane's next call; nothing once the lane broke. A call of the memory path is written
    // straight into the shared request area when it fits there.
    template <typename Encode>
    std::optional<std::span<const std::byte>> call(wire::Op op, wire::Path path, const Encode &encode)
    {
        if (!socket_)
            return std::nullopt;
        std::uint32_t sequence = ++sequence_;
        if (channel_ && path == wire::Path::memory) {
            wire::Writer out(channel_.request_area());
            out.put(wire::FrameHeader{});
            encode(out);
            if (!out.overflowed()) {
                wire::finish_frame(out, op, sequence);
                return exchange_in_memory(op, sequence);
            }
        }
        wire::Writer out;
        out.put(wire::FrameHeader{});
        encode(out);
        wire::finish_frame(out, op, sequence);
        auto reply = exchange_on_socket(out.written(), op, sequence);
        if (path == wire::Path::socket)
            base::wipe(out.written());
        return reply;
    }
    // Wipes the reply of the last call made over the socket once its answer has been read: it may
    // hold a secret (a registry value, a driver's answer).
    void forget_reply() { base::wipe(std::span(reply_)); }
    std::optional<DescriptorReply> call_for_descriptors(wire::Op op, std::span<UniqueFd> descriptors);

private:
    std::optional<std::span<const std::byte>> exchange_in_memory(wire::Op op, std::uint32_t sequence);
    std::optional<std::span<const std::byte>> exchange_on_socket(std::span<const std::byte> frame, wire::Op op,
                                                                 std::uint32_t sequence);
    // Marks the lane broken; every later call fails.
    std::nullopt_t broken();

    UniqueFd socket_;
    Channel channel_;
    std::uint32_t sequence_ = 0;
    std::uint32_t lane_sequence_ = 0;
    // Whether the last reply in memory came within the spin time: a wait that took longer is
    // work in the host (a volume's cipher), and the next one sleeps at once rather than spin through it.
    bool spins_ = true;
    base::WipedBytes reply_;
};

} // namespace host::client
