// What a stream costs in processors: the CPU time this program and the kernel host spent together
// over the wall time they spent it in. A side that spins while the other works shows here as a
// core kept busy; the throughput beside it does not show it at all.
#pragma once

#include "host/common/MachineConfig.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

// The user and system time of a process so far, in seconds; zero when it cannot be read.
inline double process_cpu_seconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    // The name in parentheses may hold spaces; the fields counted below start after it.
    std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(name_end + 1));
    constexpr int fields_before_user_time = 11; // state to cmajflt
    std::string skipped;
    for (int i = 0; i < fields_before_user_time; ++i)
        fields >> skipped;
    unsigned long long user_ticks = 0, system_ticks = 0;
    fields >> user_ticks >> system_ticks;
    return static_cast<double>(user_ticks + system_ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline double own_cpu_seconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The host's pid as it wrote it into the machine's run folder; zero when there is none.
inline pid_t host_pid(const host::MachineLayout &layout)
{
    std::ifstream file(layout.pid_file());
    pid_t pid = 0;
    file >> pid;
    return pid;
}

// Started where the measured stretch begins; `cores()` where it ends.
class CpuCost {
public:
    explicit CpuCost(pid_t host) : host_(host), started_(now()), spent_(spent()) {}

    double cores() const
    {
        double wall = std::chrono::duration<double>(now() - started_).count();
        return wall > 0 ? (spent() - spent_) / wall : 0;
    }

private:
    static std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
    double spent() const { return own_cpu_seconds() + process_cpu_seconds(host_); }

    pid_t host_;
    std::chrono::steady_clock::time_point started_;
    double spent_;
};

} // namespace bench
