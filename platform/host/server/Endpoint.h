// The server side of an endpoint: its stub, a class with one handler per line of the endpoint's
// call table, each
//
//     EndpointStatus name(Caller &caller, const Arguments &arguments, wire::Out<Reply> &reply);
//
// declared from the table by KORV_SERVER_HANDLERS. KORV_SERVER_ROUTES makes the stub's answer(),
// which decodes a call's arguments and routes it to its handler by the table.
#pragma once

#include "host/server/Handles.h"
#include "host/wire/Call.h"

#include <ntdef.h>
#include <windef.h>
#include <winerror.h>

#include <sys/types.h>

#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>

namespace host::server {

// Who is calling: the client's handle table and process, and whether the user behind the
// connection has an administrator's rights, as the host knows it rather than as the client says.
// A handler that ends the machine asks for the host to stop once its reply is on its way.
struct Caller {
    Handles &handles;
    pid_t pid;
    bool administrator;
    bool stop_host = false;
};

using Answered = platform::Result<std::int32_t, wire::DecodeError>;

class Endpoint {
public:
    virtual ~Endpoint() = default;
    virtual const wire::EndpointCodec &wire_codec() const = 0;
    // Answers call number `call` of the endpoint, its reply written to `out`: the status, or why
    // the request was refused before any handler saw it.
    virtual Answered answer(Caller &caller, std::uint8_t call, std::span<const std::byte> body, wire::Writer &out) = 0;
    // The status a refused request is answered with, of the endpoint's kind.
    virtual std::int32_t refusal(wire::DecodeError error) const = 0;
    // Whether call number `call` is an administrator's alone: anyone else is answered
    // access_denied() before any handler sees the request.
    virtual bool for_administrators(std::uint8_t) const { return false; }
    virtual std::int32_t access_denied() const = 0;
    // Releases what a handle of this endpoint names, as its client goes without closing it.
    virtual void release(std::uint64_t target) = 0;
};

template <typename Status>
std::int32_t refusal_of(wire::DecodeError error)
{
    bool unknown = error == wire::DecodeError::unknown_operation;
    if constexpr (std::is_same_v<Status, NTSTATUS>)
        return unknown ? STATUS_NOT_IMPLEMENTED : STATUS_INVALID_PARAMETER;
    else
        return static_cast<std::int32_t>(unknown ? ERROR_INVALID_FUNCTION : ERROR_INVALID_PARAMETER);
}

template <typename Status>
std::int32_t access_denied_of()
{
    if constexpr (std::is_same_v<Status, NTSTATUS>)
        return STATUS_ACCESS_DENIED;
    else
        return static_cast<std::int32_t>(ERROR_ACCESS_DENIED);
}

template <typename Call, auto handler, typename Stub>
Answered serve(Stub &stub, Caller &caller, std::span<const std::byte> body, wire::Writer &out)
{
    auto arguments = wire::decode_arguments<Call>(body);
    if (!arguments)
        return platform::fail(arguments.error());
    wire::Out<typename Call::Reply> reply(out);
    return static_cast<std::int32_t>((stub.*handler)(caller, arguments.value(), reply));
}

} // namespace host::server

#define KORV_SERVER_HANDLER(name, Arguments, Reply, path)                                                       \
    EndpointStatus name(::host::server::Caller &caller, const Arguments &arguments, ::host::wire::Out<Reply> &reply);

// In the stub's class: the endpoint's overrides and a handler for every line of the table.
#define KORV_SERVER_HANDLERS(TABLE)                                                                            \
    ::host::server::Answered answer(::host::server::Caller &caller, std::uint8_t call,                       \
                                    std::span<const std::byte> body, ::host::wire::Writer &out) override;    \
    std::int32_t refusal(::host::wire::DecodeError error) const override;                                    \
    std::int32_t access_denied() const override;                                                             \
    const ::host::wire::EndpointCodec &wire_codec() const override;                                          \
    TABLE(KORV_SERVER_HANDLER)

#define KORV_SERVER_ROUTE(name, Arguments, Reply, path) &::host::server::serve<calls::name, &Self::name, Self>,

// In the stub's source, inside the endpoint's namespace: the stub's answer(), refusal() and wire_codec().
#define KORV_SERVER_ROUTES(Stub, TABLE)                                                                        \
    ::host::server::Answered Stub::answer(::host::server::Caller &caller, std::uint8_t call,                 \
                                          std::span<const std::byte> body, ::host::wire::Writer &out)        \
    {                                                                                                        \
        using Self = Stub;                                                                                   \
        using Route = ::host::server::Answered (*)(Self &, ::host::server::Caller &, std::span<const std::byte>, \
                                                   ::host::wire::Writer &);                                  \
        static constexpr Route routes[] = {TABLE(KORV_SERVER_ROUTE)};                                        \
        if (call == 0 || call > std::size(routes))                                                           \
            return platform::fail(::host::wire::DecodeError::unknown_operation);                             \
        return routes[call - 1](*this, caller, body, out);                                                   \
    }                                                                                                        \
    std::int32_t Stub::refusal(::host::wire::DecodeError error) const                                        \
    {                                                                                                        \
        return ::host::server::refusal_of<EndpointStatus>(error);                                            \
    }                                                                                                        \
    std::int32_t Stub::access_denied() const                                                                 \
    {                                                                                                        \
        return ::host::server::access_denied_of<EndpointStatus>();                                           \
    }                                                                                                        \
    const ::host::wire::EndpointCodec &Stub::wire_codec() const                                              \
    {                                                                                                        \
        return codec();                                                                                      \
    }
