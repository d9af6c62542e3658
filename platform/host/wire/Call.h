// One declaration per call. Each endpoint lists its calls once, in a table of lines
//
//     CALL(name, Arguments, Reply, path)
//
// where Arguments and Reply are types with a codec beside them (put and take, found by argument-
// dependent lookup) and path says how the call travels on a thread's lane: through its shared
// memory (`memory`, for the calls of files: data, opens, listings, their information; a round
// trip there is a hand-over without a system call while both sides are awake) or over its socket
// (`socket`, for calls whose bytes may be a secret, which both sides wipe, and the rare rest). The endpoint's
// namespace defines `endpoint`, its number, and `EndpointStatus`, the status its replies carry
// (NTSTATUS or a Win32 error). From the table come the numbering of the calls and a type for each
// (KORV_WIRE_DECLARE_CALLS), the table of request decoders the protocol checks and fuzzes
// (KORV_WIRE_DEFINE_CODEC), the server's routing (server/Endpoint.h) and the client's proxy
// methods (client/Proxy.h). Adding a call is one table line, its records and one handler.
#pragma once

#include "base/Result.h"
#include "host/wire/Codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host::wire {

enum class Path { memory, socket };

// A call's answer as the program gets it: the status, and the reply when the host gave one.
// `reply` starts as the proxy's seed (where a read's data is to land) and is filled by its codec.
template <typename Status, typename Reply>
struct Answer {
    Status status{};
    bool has_reply = false;
    Reply reply{};
};

// Where a handler gives its reply. A reply is given at most once, after which the handler
// returns the status that goes with it.
template <typename Reply>
class Out {
public:
    explicit Out(Writer &out) : out_(out) {}
    void give(const Reply &reply) { put(out_, reply); }
    // The value of a result, or its error as the status.
    template <typename Status>
    Status give(const platform::Result<Reply, Status> &result)
    {
        if (!result)
            return result.error();
        give(result.value());
        return Status{};
    }
    // For a reply written in place (a read's data): the writer itself.
    Writer &writer() { return out_; }

private:
    Writer &out_;
};

// Patches the header at the start of `out` once the body after it is complete.
inline void finish_frame(Writer &out, Op op, std::uint32_t sequence)
{
    FrameHeader header{static_cast<std::uint32_t>(out.size() - sizeof(FrameHeader)), protocol_version, op, sequence};
    auto frame = out.written();
    if (frame.size() >= sizeof(header))
        std::memcpy(frame.data(), &header, sizeof(header));
}

template <typename Call>
void put_request(Writer &out, const typename Call::Arguments &arguments, std::uint32_t sequence)
{
    out.put(FrameHeader{});
    put(out, arguments);
    finish_frame(out, Call::op, sequence);
}

// The whole frame of a request, header included.
template <typename Call>
std::vector<std::byte> encode_request(const typename Call::Arguments &arguments, std::uint32_t sequence)
{
    Writer out;
    put_request<Call>(out, arguments, sequence);
    return out.take_buffer();
}

// Decodes a request body: every field within its bounds, nothing left over.
template <typename Call>
platform::Result<typename Call::Arguments, DecodeError> decode_arguments(std::span<const std::byte> body)
{
    if (body.size() > max_request_body)
        return platform::fail(DecodeError::oversized);
    Reader in(body);
    typename Call::Arguments arguments{};
    if (Fault fault = take(in, arguments))
        return platform::fail(*fault);
    if (!in.at_end())
        return platform::fail(DecodeError::truncated);
    return arguments;
}

// Decodes a request body and encodes what it decoded again, as the protocol's tests and fuzzer
// check a decoder: what decodes has one encoding.
using Recoder = platform::Result<std::vector<std::byte>, DecodeError> (*)(std::span<const std::byte> body);

template <typename Call>
platform::Result<std::vector<std::byte>, DecodeError> recode(std::span<const std::byte> body)
{
    auto arguments = decode_arguments<Call>(body);
    if (!arguments)
        return platform::fail(arguments.error());
    Writer out;
    put(out, arguments.value());
    return out.take_buffer();
}

// A reply body as the program reads it; nothing when it is malformed.
template <typename Call>
std::optional<Answer<typename Call::Status, typename Call::Reply>> read_answer(std::span<const std::byte> body,
                                                                                typename Call::Reply seed)
{
    Reader in(body);
    ReplyHead head{};
    if (!in.take(head))
        return std::nullopt;
    Answer<typename Call::Status, typename Call::Reply> answer{static_cast<typename Call::Status>(head.status), false,
                                                               std::move(seed)};
    if (in.at_end())
        return answer;
    if (take(in, answer.reply) || !in.at_end())
        return std::nullopt;
    answer.has_reply = true;
    return answer;
}

// The request decoders of one endpoint, indexed by call number less one.
struct EndpointCodec {
    std::uint8_t endpoint;
    std::span<const Recoder> calls;
    std::span<const Path> paths;
};

} // namespace host::wire

#define KORV_WIRE_CALL_ID(name, Arguments, Reply, path) name,
#define KORV_WIRE_CALL_TYPE(name, Arguments_, Reply_, path_)                                                   \
    struct name {                                                                                            \
        static constexpr ::host::wire::Op op = ::host::wire::make_op(endpoint, static_cast<std::uint8_t>(Call::name)); \
        static constexpr ::host::wire::Path path = ::host::wire::Path::path_;                                 \
        using Arguments = Arguments_;                                                                        \
        using Reply = Reply_;                                                                                \
        using Status = EndpointStatus;                                                                       \
    };
#define KORV_WIRE_CALL_RECODER(name, Arguments, Reply, path) &::host::wire::recode<calls::name>,
#define KORV_WIRE_CALL_PATH(name, Arguments, Reply, path) ::host::wire::Path::path,

// In the endpoint's namespace: the numbering of its calls, from 1, and calls::name for each.
#define KORV_WIRE_DECLARE_CALLS(TABLE)                                                                         \
    enum class Call : std::uint8_t { none, TABLE(KORV_WIRE_CALL_ID) end };                                   \
    constexpr std::uint8_t call_count = static_cast<std::uint8_t>(Call::end) - 1;                            \
    namespace calls {                                                                                        \
    TABLE(KORV_WIRE_CALL_TYPE)                                                                               \
    }                                                                                                        \
    const ::host::wire::EndpointCodec &codec();

// In one source file of the endpoint, where its codecs are declared: its table of decoders.
#define KORV_WIRE_DEFINE_CODEC(TABLE)                                                                          \
    const ::host::wire::EndpointCodec &codec()                                                               \
    {                                                                                                        \
        static constexpr ::host::wire::Recoder recoders[] = {TABLE(KORV_WIRE_CALL_RECODER)};                 \
        static constexpr ::host::wire::Path paths[] = {TABLE(KORV_WIRE_CALL_PATH)};                          \
        static const ::host::wire::EndpointCodec codec{endpoint, recoders, paths};                           \
        return codec;                                                                                        \
    }
