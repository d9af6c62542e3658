// For benchmarks that time windows shown by the Qt backing: each benchmark's times in
// microseconds, kept for the goal's medians, and a wait until every window has painted.
#pragma once

#include <windows.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline std::map<std::string, std::vector<double>> &peer_times()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// Qt paints what was shown; the model's own WM_PAINTs are taken from its queue.
inline void let_everything_paint()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void record_peer_time(benchmark::State &state, const char *name, std::chrono::steady_clock::duration taken)
{
    double us = std::chrono::duration<double, std::micro>(taken).count();
    peer_times()[name].push_back(us);
    state.SetIterationTime(us / 1e6);
}

} // namespace bench
