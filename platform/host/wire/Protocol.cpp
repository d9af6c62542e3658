/*
 * Finds the codec of an op among the registered endpoints and answers from its tables. The header
 * check, the recoding and the path lookup share one private search, so they agree on which ops
 * exist. Codecs are kept by pointer and must outlive the protocol.
 */
#include "host/wire/Protocol.h"

namespace host::wire {

Protocol::Protocol(std::initializer_list<const EndpointCodec *> endpoints)
{
    for (const EndpointCodec *endpoint : endpoints)
        add(*endpoint);
}

void Protocol::add(const EndpointCodec &endpoint)
{
    endpoints_.push_back(&endpoint);
}

const EndpointCodec *Protocol::endpoint(Op op) const
{
    // Calls count from 1 while the tables count from 0: op 0x0203 is endpoint 2, call 3, at index
    // 2. Call 0 is unknown for any endpoint.
    for (const EndpointCodec *endpoint : endpoints_)
        if (endpoint->endpoint == endpoint_of(op))
            return call_of(op) >= 1 && call_of(op) <= endpoint->calls.size() ? endpoint : nullptr;
    return nullptr;
}

platform::Result<Op, DecodeError> Protocol::check_request_header(const FrameHeader &header) const
{
    if (header.version != protocol_version)
        return platform::fail(DecodeError::bad_version);
    if (!endpoint(header.op))
        return platform::fail(DecodeError::unknown_operation);
    if (header.body_length > max_request_body)
        return platform::fail(DecodeError::oversized);
    return header.op;
}

platform::Result<std::vector<std::byte>, DecodeError> Protocol::recode(Op op, std::span<const std::byte> body) const
{
    const EndpointCodec *codec = endpoint(op);
    if (!codec)
        return platform::fail(DecodeError::unknown_operation);
    return codec->calls[call_of(op) - 1](body);
}

Path Protocol::path_of(Op op) const
{
    const EndpointCodec *codec = endpoint(op);
    return codec ? codec->paths[call_of(op) - 1] : Path::socket;
}

} // namespace host::wire
