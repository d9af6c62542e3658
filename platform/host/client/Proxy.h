// The client-side proxy of an endpoint, made from its call table: a method for every call,
//
//     std::optional<wire::Answer<EndpointStatus, Reply>> name(const Arguments &arguments, Reply seed = {});
//
// nothing when the host is gone. KORV_CLIENT_PROXY(TABLE), in the endpoint's namespace, declares
// the class Proxy over a client::Connection.
#pragma once

#include "host/client/Connection.h"

#define KORV_CLIENT_PROXY_METHOD(name, Arguments, Reply, path)                                                 \
    std::optional<::host::wire::Answer<EndpointStatus, Reply>> name(const Arguments &arguments, Reply seed = {}) \
    {                                                                                                        \
        return connection_.call<calls::name>(arguments, std::move(seed));                                    \
    }

#define KORV_CLIENT_PROXY(TABLE)                                                                               \
    class Proxy {                                                                                            \
    public:                                                                                                  \
        explicit Proxy(::host::client::Connection &connection) : connection_(connection) {}                 \
        TABLE(KORV_CLIENT_PROXY_METHOD)                                                                      \
                                                                                                             \
    private:                                                                                                 \
        ::host::client::Connection &connection_;                                                             \
    };
