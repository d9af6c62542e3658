// The kernel host as a process of its own under more clients than it has room for: starved of
// descriptors, crowded by connections that promise bodies they never send, and left hanging
// mid-request. Each host here is started for its test, with the limits the test gives it.
#include "TemporaryMachine.h"

#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "host/common/SocketAddress.h"
#include "host/kernel/KernelCalls.h"
#include "host/server/Server.h"
#include "host/wire/Frame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace host;
using namespace std::chrono_literals;
using host::testing::TemporaryMachine;

// The descriptor the host writes its readiness byte to.
constexpr int ready_fd_in_host = 3;
// Long enough for anything a healthy host does here; a wedged one never gets there.
constexpr auto generous = 20s;

struct HostOptions {
    std::optional<rlim_t> descriptor_limit = {};
    std::vector<std::string> arguments = {};
};

// A line of /proc/<pid>/status as a number: "VmRSS" in kB, "Threads".
long long status_field(pid_t pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    return -1;
}

// User and system time the process has used, in clock ticks.
long long cpu_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, start past its closing parenthesis.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i)
        fields >> skipped;
    long long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

template <typename Condition>
bool eventually(Condition condition, std::chrono::steady_clock::duration within = generous)
{
    auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class HostProcess : public ::testing::Test {
protected:
    ~HostProcess() override
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void start(const HostOptions &options)
    {
        std::string executable = KORVANA_KERNEL_HOST_BINARY;
        std::vector<std::string> words{executable, "--machine", machine.layout().root.string(), "--ready-fd",
                                       std::to_string(ready_fd_in_host)};
        words.insert(words.end(), options.arguments.begin(), options.arguments.end());
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int ready[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        rlimit limit{};
        if (options.descriptor_limit)
            limit = {*options.descriptor_limit, *options.descriptor_limit};
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here: the test may have other threads.
            if (options.descriptor_limit && setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
            if (dup2(ready[1], ready_fd_in_host) < 0)
                _exit(127);
            fcntl(ready_fd_in_host, F_SETFD, 0);
            close_range(ready_fd_in_host + 1, ~0U, 0);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(ready[1]);
        UniqueFd ready_read(ready[0]);
        ASSERT_GT(pid_, 0);
        char byte = 0;
        ASSERT_EQ(::read(ready_read.get(), &byte, 1), 1) << "the host did not start: " << log();
    }

    RemoteKernel client()
    {
        UniqueFd socket = connect_to_host(machine.layout().root);
        EXPECT_TRUE(socket);
        return RemoteKernel(std::move(socket));
    }

    // Runs `work` as a client would, failing the test when the host does not answer in time; a
    // host that never answers is killed so the client's call returns.
    template <typename Work>
    void served_within(std::chrono::steady_clock::duration limit, Work work)
    {
        auto answered = std::async(std::launch::async, work);
        if (answered.wait_for(limit) == std::future_status::ready)
            return;
        ADD_FAILURE() << "the host did not answer in time";
        ::kill(pid_, SIGKILL);
    }

    // Waits for the host to exit; its exit status, or -1 when it is still running after `limit`.
    int wait_for_exit(std::chrono::steady_clock::duration limit)
    {
        int status = 0;
        bool gone = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!gone)
            return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string log() const
    {
        std::ifstream in(machine.layout().log());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::size_t times_logged(const std::string &what) const
    {
        std::string text = log();
        std::size_t count = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++count;
        return count;
    }

    pid_t pid() const { return pid_; }

    // A connection that does not wait for the host to accept it; empty when the host's queue is full.
    UniqueFd connect_without_waiting()
    {
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!connect_socket(socket.get(), machine.layout().socket()))
            return {};
        return socket;
    }

    TemporaryMachine machine;

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

std::vector<std::byte> header_promising(std::uint32_t body_length)
{
    wire::FrameHeader header{body_length, wire::protocol_version, kernel::calls::list_drives::op, 1};
    std::vector<std::byte> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

// Whether the host has closed the connection: the end of the stream or an error comes, not silence.
bool closed_by_host(int fd, std::chrono::milliseconds within)
{
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(within.count())) != 1)
        return false;
    std::byte byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST_F(HostProcess, OutOfDescriptorsItKeepsServingAndRecovers)
{
    constexpr int crowd_size = 120;
    ASSERT_NO_FATAL_FAILURE(start({.descriptor_limit = 64}));
    RemoteKernel early = client();
    ASSERT_FALSE(early.list_drives().empty());

    std::vector<UniqueFd> crowd;
    for (int i = 0; i < crowd_size; ++i)
        if (UniqueFd fd = connect_without_waiting())
            crowd.push_back(std::move(fd));
    ASSERT_GT(crowd.size(), 64u);
    ASSERT_TRUE(eventually([&] { return times_logged("out of descriptors") > 0; }));
    // Asked from the thread whose lane is open already: a new thread's lane takes descriptors the
    // host has none of.
    EXPECT_FALSE(early.list_drives().empty());
    // Waiting for descriptors is not a busy loop: the host is all but idle meanwhile.
    long long before = cpu_ticks(pid());
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(cpu_ticks(pid()) - before, sysconf(_SC_CLK_TCK) / 5) << "the host spins while out of descriptors";

    crowd.clear();
    served_within(generous, [&] {
        RemoteKernel late = client();
        EXPECT_FALSE(late.list_drives().empty());
    });
    EXPECT_EQ(times_logged("out of descriptors"), 1u) << log();
    served_within(generous, [&] { client().shutdown(); });
    EXPECT_EQ(wait_for_exit(generous), 0);
}

TEST_F(HostProcess, ConnectionsPromisingTheLargestBodyCostLittleAndHoldUpNobody)
{
    constexpr std::size_t crowd_size = 2000;
    constexpr rlim_t descriptors_needed = 2 * crowd_size + 256;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < descriptors_needed)
        GTEST_SKIP() << "needs " << descriptors_needed << " descriptors; the hard limit is " << limit.rlim_max;
    limit.rlim_cur = std::max(limit.rlim_cur, descriptors_needed);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_NO_FATAL_FAILURE(start({.arguments = {"--max-connections", std::to_string(crowd_size + 16)}}));

    RemoteKernel watcher = client();
    ASSERT_FALSE(watcher.list_drives().empty());
    long long baseline_rss = status_field(pid(), "VmRSS");
    long long baseline_threads = status_field(pid(), "Threads");

    std::atomic<bool> crowding{true};
    std::chrono::steady_clock::duration slowest{};
    std::thread timing([&] {
        while (crowding) {
            auto asked = std::chrono::steady_clock::now();
            EXPECT_FALSE(watcher.list_drives().empty());
            slowest = std::max(slowest, std::chrono::steady_clock::now() - asked);
            std::this_thread::sleep_for(5ms);
        }
    });
    std::vector<UniqueFd> crowd;
    auto promise = header_promising(wire::max_request_body);
    promise.resize(promise.size() + 100, std::byte{0x41});
    for (std::size_t i = 0; i < crowd_size; ++i) {
        UniqueFd fd = connect_to_host(machine.layout().root);
        ASSERT_TRUE(fd);
        ASSERT_TRUE(write_fully(fd.get(), promise));
        crowd.push_back(std::move(fd));
    }
    bool all_taken = eventually([&] {
        return status_field(pid(), "Threads") >= baseline_threads + static_cast<long long>(crowd_size);
    });
    long long crowded_rss = status_field(pid(), "VmRSS");
    served_within(generous, [&] {
        RemoteKernel newcomer = client();
        EXPECT_FALSE(newcomer.list_drives().empty());
    });
    crowding = false;
    timing.join();
    EXPECT_TRUE(all_taken) << "the host did not take every connection of the crowd";
    // Waiting behind a half-sent request lasts until its timeout; anything shorter is only the
    // machine being busy, which is not this test's business.
    EXPECT_LT(slowest, host::ServerLimits{}.idle_request_timeout / 2) << "a client waited behind the crowd";
    // What 2,000 promised bodies would take at once, were they allocated on the headers' word.
    constexpr long long promised_kb = static_cast<long long>(crowd_size) * wire::max_request_body / 1024;
    EXPECT_LT(crowded_rss - baseline_rss, promised_kb / 10) << "the crowd cost the host " << crowded_rss - baseline_rss << " kB";

    crowd.clear();
    EXPECT_TRUE(eventually([&] { return status_field(pid(), "Threads") <= baseline_threads; }));
    // The allocator keeps a little in each of its per-thread arenas, however many threads come.
    constexpr long long near_kb = 48 * 1024;
    EXPECT_TRUE(eventually([&] { return status_field(pid(), "VmRSS") - baseline_rss < near_kb; }, 5s))
        << "the host kept " << status_field(pid(), "VmRSS") - baseline_rss << " kB past its baseline";
    served_within(generous, [&] { EXPECT_FALSE(client().list_drives().empty()); });
}

TEST_F(HostProcess, ClientsPastTheBoundAreClosedAndTheBoundFreesAsClientsGo)
{
    constexpr std::size_t bound = 4;
    ASSERT_NO_FATAL_FAILURE(start({.arguments = {"--max-connections", std::to_string(bound)}}));
    std::vector<std::unique_ptr<RemoteKernel>> admitted;
    for (std::size_t i = 0; i < bound; ++i) {
        admitted.push_back(std::make_unique<RemoteKernel>(connect_to_host(machine.layout().root)));
        ASSERT_FALSE(admitted.back()->list_drives().empty());
    }
    for (int extra = 0; extra < 3; ++extra) {
        UniqueFd refused = connect_to_host(machine.layout().root);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(closed_by_host(refused.get(), 10s)) << "extra client " << extra << " was not closed";
    }
    EXPECT_EQ(times_logged("refusing more"), 1u) << log();
    EXPECT_FALSE(admitted.front()->list_drives().empty()) << "refusing others leaves the admitted served";

    admitted.pop_back();
    served_within(generous, [&] {
        // The one that went may not be reaped yet when the next one knocks.
        EXPECT_TRUE(eventually([&] { return !client().list_drives().empty(); }));
    });
}

TEST_F(HostProcess, AClientThatStopsMidRequestIsClosedAndAnIdleOneIsNot)
{
    ASSERT_NO_FATAL_FAILURE(start({.arguments = {"--idle-request-timeout-ms", "200"}}));
    struct Case {
        const char *what;
        std::size_t header_bytes_sent;
        std::size_t body_bytes_sent;
    };
    const Case cases[] = {
        {"half a header", sizeof(wire::FrameHeader) / 2, 0},
        {"a header alone", sizeof(wire::FrameHeader), 0},
        {"part of a body", sizeof(wire::FrameHeader), 10},
    };
    for (const Case &c : cases) {
        UniqueFd stalled = connect_to_host(machine.layout().root);
        auto bytes = header_promising(64);
        bytes.resize(c.header_bytes_sent);
        bytes.resize(bytes.size() + c.body_bytes_sent, std::byte{0x41});
        ASSERT_TRUE(write_fully(stalled.get(), bytes));
        EXPECT_TRUE(closed_by_host(stalled.get(), 10s)) << c.what;
    }
    RemoteKernel idle = client();
    ASSERT_FALSE(idle.list_drives().empty());
    std::this_thread::sleep_for(600ms);
    served_within(generous, [&] { EXPECT_FALSE(idle.list_drives().empty()) << "an idle client was cut off"; });
}

} // namespace
