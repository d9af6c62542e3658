// One client of the kernel host: its process, its handles, and the routing of its requests to
// the endpoints that answer them. The handles a client holds are numbers of its own; what the
// endpoints hold behind them is released when the session ends, however the client ended. Every
// thread of the client has a lane of its own with a host thread answering it, so a session
// answers several requests at once; its handle table and its watches are all they share.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/broadcasts/DriveBroadcast.h"
#include "host/common/UniqueFd.h"
#include "host/kernel/KernelServices.h"
#include "host/server/Handles.h"
#include "host/server/Router.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace host {

class Session {
public:
    // `administrator`: whether the user behind the client has an administrator's rights.
    Session(const server::Router &router, BroadcastControl &broadcasts, pid_t pid, bool administrator);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    pid_t pid() const { return pid_; }
    std::size_t open_handles() const { return handles_.size(); }

    // Writes the reply frame to a request whose header the protocol accepted into `out`, routed
    // by its op; true when the host is to stop once the reply is sent.
    bool answer(const wire::FrameHeader &header, std::span<const std::byte> body, wire::Writer &out);
    // A new watch socket for drive changes and broadcasts, held for as long as the session; the client's end.
    NtResult<UniqueFd> watch_drives();
    // A reply frame of a status alone (or with a payload): a refused request's, or one the listener answers itself.
    static std::vector<std::byte> status_reply(wire::Op op, std::uint32_t sequence, std::int32_t status,
                                               std::span<const std::byte> payload = {});

private:
    const server::Router &router_;
    BroadcastControl &broadcasts_;
    pid_t pid_;
    bool administrator_;
    server::Handles handles_;
    std::mutex watches_lock_;
    std::vector<std::unique_ptr<DriveWatch>> drive_watches_;
};

} // namespace host
