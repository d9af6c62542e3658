/*
 * Keeps two views of the served endpoints in step: the table Session::answer looks them up in, and
 * the protocol that request headers are checked against.
 */
#include "host/server/Router.h"

#include "host/broadcasts/BroadcastCalls.h"
#include "host/kernel/KernelCalls.h"
#include "host/registry/RegistryCalls.h"
#include "host/services/ServiceCalls.h"
#include "host/windows/WindowCalls.h"
#include "host/wire/ConnectionCalls.h"

namespace host::server {

Router::Router() : protocol_{&connection::codec()} {}

void Router::add(Endpoint &endpoint)
{
    const wire::EndpointCodec &codec = endpoint.wire_codec();
    // Adding a second endpoint with the same number replaces the first; a number never added stays
    // null.
    endpoints_[codec.endpoint] = &endpoint;
    protocol_.add(codec);
}

const wire::Protocol &builtin_protocol()
{
    static const wire::Protocol protocol{&connection::codec(), &kernel::codec(), &services::codec(),
                                         &registry::codec(), &broadcasts::codec(), &windows::codec()};
    return protocol;
}

} // namespace host::server
