// korvana-kernel-host --machine DIR [--ready-fd N] [--max-connections N] [--idle-request-timeout-ms N]
//
// The kernel host of one machine. It owns run/kernel.lock for its lifetime, listens on
// run/kernel.sock, keeps its pid in run/kernel.pid, and writes one byte to the ready descriptor
// once clients can connect; the machine's owner connects on run/owner.sock. It exits after a
// shutdown request, SIGTERM or SIGINT, removing the sockets and the pid file before it closes its
// clients' connections. The limits it grants its clients default to ServerLimits'; tests shorten them.
#include "base/PrivateFiles.h"
#include "host/broadcasts/BroadcastHub.h"
#include "host/common/MachineConfig.h"
#include "host/common/OwnerBoundary.h"
#include "host/common/ScratchImages.h"
#include "host/server/MachineKernel.h"
#include "host/pnp/PlugAndPlay.h"
#include "host/registry/Registry.h"
#include "host/server/Server.h"
#include "host/services/ServiceManager.h"
#include "host/common/UniqueFd.h"
#include "host/windows/WindowStub.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr int exit_usage = 2;
constexpr int exit_already_running = 3;
constexpr int exit_failure = 1;

struct Options {
    std::optional<std::string> machine;
    int ready_fd = -1;
    host::ServerLimits limits;
};

// A count the command line gives; false unless it is a whole positive number.
bool parse_count(const char *text, unsigned long long &count)
{
    char *end = nullptr;
    errno = 0;
    count = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && count > 0;
}

bool parse(int argc, char **argv, Options &options)
{
    unsigned long long count = 0;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--machine" && i + 1 < argc)
            options.machine = argv[++i];
        else if (argument == "--ready-fd" && i + 1 < argc)
            options.ready_fd = std::atoi(argv[++i]);
        else if (argument == "--max-connections" && i + 1 < argc && parse_count(argv[++i], count))
            options.limits.max_connections = count;
        else if (argument == "--idle-request-timeout-ms" && i + 1 < argc && parse_count(argv[++i], count))
            options.limits.idle_request_timeout = std::chrono::milliseconds(count);
        else
            return false;
    }
    return true;
}

void log_to(const std::filesystem::path &log_file)
{
    int log = platform::open_private_file(log_file, O_WRONLY | O_APPEND);
    if (log < 0)
        return;
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    close(log);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvana-kernel-host --machine DIR [--ready-fd N] [--max-connections N] "
                             "[--idle-request-timeout-ms N]\n");
        return exit_usage;
    }
    // Whatever the host or a driver in it makes in the machine is its owner's alone.
    ::umask(S_IRWXG | S_IRWXO);
    host::MachineLayout layout{host::locate_machine(options.machine)};
    // Nothing is made or logged in a machine others could tamper with; the refusal goes to whoever
    // started the host.
    if (std::optional<std::string> unsound = host::unsound_machine_folder(layout)) {
        std::fprintf(stderr, "korvana-kernel-host: %s\n", unsound->c_str());
        return exit_failure;
    }
    platform::make_private_folders(layout.run());
    // Started in the background, the host has no terminal: from its first word on, what it has to
    // say goes to the machine's log, where the program that started it finds why it did not.
    if (options.ready_fd >= 0)
        log_to(layout.log());
    auto config = host::load_machine_config(layout.config());
    if (!config) {
        std::fprintf(stderr, "korvana-kernel-host: %s\n", config.error().c_str());
        return exit_failure;
    }
    host::UniqueFd lock(platform::open_private_file(layout.host_lock(), O_RDWR));
    if (!lock || flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "korvana-kernel-host: a host already runs for %s\n", layout.root.c_str());
        return exit_already_running;
    }
    host::remove_stale_scratch_files(layout);

    // Signals are taken by one thread, so no other thread is interrupted by them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    host::Registry registry(layout.registry(), config.value().administrator);
    for (const std::string &warning : registry.load_warnings())
        std::fprintf(stderr, "korvana-kernel-host: warning: %s\n", warning.c_str());
    auto kernel = host::make_machine_kernel(layout, config.value(), host::remembered_letters(registry.as_system()));
    host::ServiceManager services(*kernel, config.value().administrator);
    host::PlugAndPlay devices(*kernel, registry.as_system());
    host::BroadcastHub broadcasts(devices);
    // The station outlives the server, whose sessions leave it as they end.
    host::WindowStation station(broadcasts);
    host::windows::Stub station_stub(station);
    host::Server server(devices, services, registry, broadcasts, config.value().administrator, options.limits);
    server.add_endpoint(station_stub);
    if (!server.listen(layout.socket()) || !server.listen_for_owner(layout.owner_socket())) {
        std::fprintf(stderr, "korvana-kernel-host: cannot listen in %s: %s\n", layout.run().c_str(),
                     std::strerror(errno));
        return exit_failure;
    }
    platform::write_private_file(layout.pid_file(), std::to_string(getpid()) + "\n");

    std::atomic<bool> done{false};
    std::atomic<bool> signalled{false};
    std::thread signal_waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        if (!done) {
            signalled = true;
            server.stop();
        }
    });
    if (options.ready_fd >= 0) {
        char ready = 1;
        [[maybe_unused]] auto written = ::write(options.ready_fd, &ready, 1);
        close(options.ready_fd);
    }
    server.run();
    // A shutdown request has shut the kernel down already; a signal has not.
    if (signalled)
        kernel->shutdown();
    std::error_code ignored;
    std::filesystem::remove(layout.pid_file(), ignored);
    done = true;
    pthread_kill(signal_waiter.native_handle(), SIGTERM);
    signal_waiter.join();
    return 0;
}
