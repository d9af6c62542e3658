#include "host/client/Launcher.h"

#include "base/PrivateFiles.h"
#include "host/common/MachineConfig.h"
#include "host/common/OwnerBoundary.h"
#include "host/common/SocketAddress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace host {
namespace {

// The descriptor number the host is told to write its readiness byte to.
constexpr int ready_fd_in_host = 3;

using Connected = platform::Result<HostConnection, std::string>;

Connected failure(const std::string &what)
{
    return platform::fail(what + ": " + std::strerror(errno));
}

std::uintmax_t log_size(const std::filesystem::path &log)
{
    std::error_code missing;
    std::uintmax_t size = std::filesystem::file_size(log, missing);
    return missing ? 0 : size;
}

// What the log gained past `offset`, without its last newline.
std::string log_since(const std::filesystem::path &log, std::uintmax_t offset)
{
    std::ifstream in(log, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A host that has answered its shutdown closes its clients' connections before it has let go of
// the machine (its drivers unloaded, its hives saved, its lock released), so a program that
// starts the next host right after one went down waits for the last one to finish first; a host
// that keeps the lock for longer than this is left to refuse the new one.
constexpr auto exiting_host_time = std::chrono::seconds(10);
constexpr auto exiting_host_poll = std::chrono::milliseconds(10);

void wait_for_exiting_host(const MachineLayout &layout)
{
    UniqueFd lock(::open(layout.host_lock().c_str(), O_RDWR | O_CLOEXEC));
    if (!lock)
        return;
    auto give_up = std::chrono::steady_clock::now() + exiting_host_time;
    while (flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(exiting_host_poll);
}

// Starts the host detached from this process (it outlives the program that started it) and
// waits until it listens or gives up.
bool start_host(const std::filesystem::path &machine, std::string &error)
{
    std::string executable = kernel_host_executable();
    std::string machine_dir = machine.string();
    std::string ready_number = std::to_string(ready_fd_in_host);
    std::vector<char *> argv{executable.data(), const_cast<char *>("--machine"), machine_dir.data(),
                             const_cast<char *>("--ready-fd"), ready_number.data(), nullptr};
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here: the parent may have other threads.
        setsid();
        if (fork() != 0)
            _exit(0);
        if (dup2(ready[1], ready_fd_in_host) < 0)
            _exit(127);
        fcntl(ready_fd_in_host, F_SETFD, 0);
        // The host keeps nothing of the program that started it: a pipe it held open would
        // never see its end.
        close_range(ready_fd_in_host + 1, ~0U, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > ready_fd_in_host)
            close(null);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ready[1]);
    UniqueFd ready_read(ready[0]);
    if (child < 0) {
        error = "fork failed";
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char byte = 0;
    ssize_t got;
    do {
        got = read(ready_read.get(), &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) {
        error = "the kernel host " + executable + " did not start";
        return false;
    }
    return true;
}

// A socket of a host of this user's, or why not: whoever could plant a listener in its place must
// not receive what the program sends next. No host listening is an empty socket, not an error.
platform::Result<UniqueFd, std::string> connect_to_own(const std::filesystem::path &path)
{
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket || !connect_socket(socket.get(), path))
        return UniqueFd{};
    std::optional<ucred> peer = peer_of(socket.get());
    if (!peer || peer->uid != ::geteuid())
        return platform::fail("refusing " + path.string() + ": it is served by " +
                              (peer ? "uid " + std::to_string(peer->uid) : std::string("an unknown process")) +
                              ", not by this user (uid " + std::to_string(::geteuid()) + ")");
    return socket;
}

UniqueFd connected_or_none(platform::Result<UniqueFd, std::string> connected)
{
    return connected ? std::move(connected.value()) : UniqueFd{};
}

} // namespace

std::string kernel_host_executable()
{
    if (const char *path = std::getenv("KORVANA_KERNEL_HOST"); path && *path)
        return path;
    return KORVANA_KERNEL_HOST_PATH;
}

platform::Result<UniqueFd, std::string> connect_to_own_host(const std::filesystem::path &machine)
{
    return connect_to_own(MachineLayout{machine}.socket());
}

UniqueFd connect_to_host(const std::filesystem::path &machine)
{
    return connected_or_none(connect_to_own_host(machine));
}

UniqueFd connect_as_owner(const std::filesystem::path &machine)
{
    return connected_or_none(connect_to_own(MachineLayout{machine}.owner_socket()));
}

Connected connect_or_start_host(const std::filesystem::path &machine)
{
    MachineLayout layout{machine};
    if (std::optional<std::string> unsound = unsound_machine_folder(layout))
        return platform::fail(*unsound);
    auto running = connect_to_own_host(machine);
    if (!running)
        return platform::fail(running.error());
    if (running.value())
        return HostConnection{std::move(running.value()), {}};
    if (!std::filesystem::exists(layout.config()))
        return platform::fail("no machine at " + machine.string() + " (machine create makes one)");
    platform::make_private_folders(layout.run());
    UniqueFd lock(platform::open_private_file(layout.start_lock(), O_RDWR));
    if (!lock)
        return failure("cannot open " + layout.start_lock().string());
    while (flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return failure("cannot lock " + layout.start_lock().string());
    // Another program may have started the host while this one waited for the lock.
    if (UniqueFd socket = connect_to_host(machine))
        return HostConnection{std::move(socket), {}};
    wait_for_exiting_host(layout);
    std::uintmax_t logged_before = log_size(layout.log());
    std::string error;
    bool started = start_host(machine, error);
    std::string start_log = log_since(layout.log(), logged_before);
    if (!started)
        return platform::fail(start_log.empty() ? error + " (it logged nothing to " + layout.log().string() + ")"
                                                : error + ": " + start_log);
    if (UniqueFd socket = connect_to_host(machine))
        return HostConnection{std::move(socket), std::move(start_log)};
    return failure("cannot connect to " + layout.socket().string());
}

} // namespace host
