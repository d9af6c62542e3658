// A program's connection to the kernel host. Every thread that calls has a lane of its own
// (Lane.h), opened over the connection's socket at its first call and closed when the thread
// ends, so threads never wait for each other's calls. The connection numbers its own requests;
// each lane numbers its calls. Calls are made by the endpoints' proxies (Proxy.h), which are
// the only client-side code that knows an op.
#pragma once

#include "host/client/ThreadLanes.h"
#include "host/kernel/KernelServices.h"
#include "host/wire/Call.h"

#include <memory>
#include <mutex>
#include <optional>

namespace host {

// What a call answers once the host has gone away.
constexpr NTSTATUS connection_lost_status = STATUS_DEVICE_NOT_CONNECTED;

} // namespace host

namespace host::client {

class Connection {
public:
    explicit Connection(UniqueFd socket);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // One call on the calling thread's lane: its answer, or nothing when the host is gone or
    // answered with a malformed reply. `seed` is the reply a codec fills (a read's destination).
    template <typename Call>
    std::optional<wire::Answer<typename Call::Status, typename Call::Reply>>
    call(const typename Call::Arguments &arguments, typename Call::Reply seed = {})
    {
        Lane *lane = this->lane();
        if (!lane)
            return std::nullopt;
        auto body = lane->call(Call::op, Call::path, [&](wire::Writer &out) { put(out, arguments); });
        if (!body)
            return std::nullopt;
        auto answer = wire::read_answer<Call>(*body, std::move(seed));
        if (Call::path == wire::Path::socket)
            lane->forget_reply();
        return answer;
    }

    // A new watch socket of the session, on which the host pushes broadcast events.
    NtResult<UniqueFd> open_watch();
    // Waits until the host closes the connection: after a shutdown, the host is gone when it returns.
    void wait_for_disconnect();

private:
    std::unique_ptr<Lane> open_lane();
    // The calling thread's lane; null when none could be opened.
    Lane *lane();

    // Guards the connection's own socket; taken only to open a lane, never while a call waits.
    std::mutex lock_;
    UniqueFd socket_;
    std::uint32_t sequence_ = 0;
    std::shared_ptr<ThreadLanes> lanes_;
};

} // namespace host::client
