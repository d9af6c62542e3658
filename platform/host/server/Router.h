// The endpoints a host serves, found by the number in a request's op, and the protocol they
// make together with the connection's own calls.
#pragma once

#include "host/server/Endpoint.h"
#include "host/wire/Protocol.h"

#include <array>

namespace host::server {

class Router {
public:
    Router();
    // An endpoint is added before the host listens, and outlives it.
    void add(Endpoint &endpoint);
    Endpoint *endpoint(std::uint8_t number) const { return endpoints_[number]; }
    const wire::Protocol &protocol() const { return protocol_; }

private:
    std::array<Endpoint *, 256> endpoints_{};
    wire::Protocol protocol_;
};

// The protocol of the connection and the endpoints every host serves, as the protocol's tests and
// fuzzer check it.
const wire::Protocol &builtin_protocol();

} // namespace host::server
