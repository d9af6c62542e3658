// PostMessageA to a window of another program, beside a bare Unix-socket round trip between the
// same two programs. The other program (post_answer_probe) answers each post with one byte on the
// socket the moment its window is handed the message, so a post's time is the trip through the
// window station to the window's process and one socket write back; the round trip is one write
// there and one back. The goal is a post within three round trips.
#include "ConnectedMachine.h"
#include "GoalReport.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char **environ;

namespace {

constexpr const char *probe_title = "Korvana Post Bench";
constexpr int probe_socket = 3;

// The machine, the other program and this end of the socket to it.
struct Session : bench::ConnectedMachine {
    Session()
    {
        int ends[2];
        if (!port || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], probe_socket);
        std::string program = POST_ANSWER_PROBE, root = machine.layout().root.string(), title = probe_title;
        char *argv[] = {program.data(), root.data(), title.data(), nullptr};
        if (posix_spawn(&probe, argv[0], &actions, nullptr, argv, environ) != 0)
            probe = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        socket = ends[0];
        char ready = 0;
        if (probe > 0 && ::read(socket, &ready, 1) == 1 && ready == 'r')
            window = FindWindowA(nullptr, probe_title);
    }
    ~Session()
    {
        if (socket >= 0)
            ::close(socket);
        if (probe > 0)
            ::waitpid(probe, nullptr, 0);
    }

    bool answered() const
    {
        char byte = 0;
        return ::read(socket, &byte, 1) == 1;
    }

    pid_t probe = -1;
    int socket = -1;
    HWND window = nullptr;
};

Session &session()
{
    static Session instance;
    return instance;
}

void SocketRoundTrip(benchmark::State &state)
{
    Session &s = session();
    if (s.socket < 0) {
        state.SkipWithError("the other program did not start");
        return;
    }
    for (auto _ : state) {
        char byte = 'e';
        if (::write(s.socket, &byte, 1) != 1 || !s.answered()) {
            state.SkipWithError("the socket closed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void PostToAnotherProgram(benchmark::State &state)
{
    Session &s = session();
    if (s.window == nullptr) {
        state.SkipWithError("the other program's window is not on the machine");
        return;
    }
    for (auto _ : state) {
        if (!PostMessageA(s.window, WM_USER, 1, 2) || !s.answered()) {
            state.SkipWithError("the post was not delivered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(SocketRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(PostToAnotherProgram)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"PostToAnotherProgram", "SocketRoundTrip", 1.0 / 3, "items_per_second"}});
}
