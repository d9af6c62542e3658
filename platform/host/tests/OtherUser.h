// A second Linux user for the tests of the machine's owner boundary: a forked child that drops to
// nobody's uid and gid and does one thing. Only a test running as root can make one.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host::testing {

constexpr uid_t other_uid = 65534;
constexpr gid_t other_gid = 65534;
// The child's exit status when it could not become the other user.
constexpr int other_user_unavailable = 99;

inline bool can_act_as_other_user()
{
    return ::geteuid() == 0;
}

// The exit status `act` returns in a child running as the other user. Between fork and exit the
// child makes system calls only: the test's other threads may hold locks it would wait on.
template <typename Act>
int as_other_user(Act act)
{
    pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(other_gid, other_gid, other_gid) != 0 || ::setresuid(other_uid, other_uid, other_uid) != 0)
            ::_exit(other_user_unavailable);
        ::_exit(act());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The address of a socket file, made before forking so the child has nothing left to allocate.
inline sockaddr_un socket_address(const std::filesystem::path &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// What became of a connection the other user made to a host.
enum PeerOutcome : int { closed_at_once = 0, not_connected = 10, left_open = 20, answered = 30 };

// Connects to `address` and waits for the host to close the connection, send something, or neither.
inline int connect_and_watch(const sockaddr_un &address)
{
    constexpr int watch_ms = 10000;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
        return not_connected;
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, watch_ms) <= 0)
        return left_open;
    char byte = 0;
    return ::read(fd, &byte, 1) > 0 ? answered : closed_at_once;
}

} // namespace host::testing
