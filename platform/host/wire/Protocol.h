// The protocol of a set of endpoints: which ops it knows, and each call's request decoder. The
// host checks a request's header with it before reading the body; its tests and fuzzer run every
// endpoint's decoder through it.
#pragma once

#include "base/Result.h"
#include "host/wire/Call.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace host::wire {

class Protocol {
public:
    Protocol(std::initializer_list<const EndpointCodec *> endpoints);
    void add(const EndpointCodec &endpoint);

    // Checks a header before its body is read: the version, the op, the body's size.
    platform::Result<Op, DecodeError> check_request_header(const FrameHeader &header) const;
    // The body of a request decoded and encoded again.
    platform::Result<std::vector<std::byte>, DecodeError> recode(Op op, std::span<const std::byte> body) const;
    // How the call travels; socket for an op the protocol does not know.
    Path path_of(Op op) const;

private:
    const EndpointCodec *endpoint(Op op) const;

    std::vector<const EndpointCodec *> endpoints_;
};

} // namespace host::wire
