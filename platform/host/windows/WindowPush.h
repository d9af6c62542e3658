// What the window station pushes to the process that owns a window: a message posted to it, a
// message sent to it (answered with the push's token), a show command, or a tool's request to
// drive it (answered with text). The host writes it only on the owning process's watch sockets.
#pragma once

#include <sys/types.h>

#include "host/windows/Station.h"

#include <cstdint>

namespace host {

enum class WindowPushKind : std::uint32_t {
    post = 1,
    send,
    show,
    drive,
};

struct WindowPush {
    pid_t process = 0;
    WindowPushKind kind = WindowPushKind::post;
    std::uint64_t token = 0; // names a send's or a show's answer; zero for a post
    std::uint64_t window = 0;
    std::uint32_t message = 0; // the show command for a show
    std::uint32_t timeout = 0; // ms a send may wait for the window's thread
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    DriveRequest request; // a drive's alone
};

} // namespace host
