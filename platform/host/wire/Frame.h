// The frames of the kernel host's protocol. Every message is a packed FrameHeader, then
// `body_length` bytes. A request body is the call's arguments: a packed record followed by the
// strings and data it counts; a reply body is a ReplyHead followed by the call's reply, present
// only when the call has one to give. Requests of one stream are answered in order, each reply
// carrying its request's sequence number and op.
//
// An op names an endpoint in its high byte and a call of that endpoint's table in its low byte;
// the endpoints number themselves, so this layer knows none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace host::wire {

constexpr std::uint16_t protocol_version = 6;
// The most data one read, write or control request moves; larger requests are split by the client.
constexpr std::uint32_t max_transfer = 1u << 20;
constexpr std::uint32_t max_path_bytes = 32767 * 2;
constexpr std::uint32_t max_name_bytes = 1024;
constexpr std::uint32_t max_request_body = max_transfer + 2 * max_path_bytes + 256;
// Replies list whole directories and namespaces, so they may be larger than any request.
constexpr std::uint32_t max_reply_body = 64u << 20;

using Op = std::uint16_t;

constexpr Op make_op(std::uint8_t endpoint, std::uint8_t call)
{
    return static_cast<Op>(endpoint << 8 | call);
}
constexpr std::uint8_t endpoint_of(Op op)
{
    return static_cast<std::uint8_t>(op >> 8);
}
constexpr std::uint8_t call_of(Op op)
{
    return static_cast<std::uint8_t>(op & 0xff);
}

#pragma pack(push, 1)
struct FrameHeader {
    std::uint32_t body_length;
    std::uint16_t version;
    std::uint16_t op;
    std::uint32_t sequence;
};
static_assert(sizeof(FrameHeader) == 12);
static_assert(offsetof(FrameHeader, op) == 6);

// `status` is of the kind the call's endpoint declares: an NTSTATUS or a Win32 error.
struct ReplyHead {
    std::int32_t status;
};
static_assert(sizeof(ReplyHead) == 4);
#pragma pack(pop)

enum class DecodeError {
    bad_version,
    unknown_operation,
    oversized,
    truncated, // a record or a counted field runs past the body, or bytes are left over
    bad_field,
};

// What a decoder found wrong with a body, if anything.
using Fault = std::optional<DecodeError>;

} // namespace host::wire
