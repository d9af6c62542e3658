// A worker thread posting to a window of the UI thread, one message at a time, beside a bare
// eventfd ping between two threads: the median time from the post to the UI thread holding the
// message. The window model's queue waits on the null backing's condition variable; the goal is
// a median within three times the eventfd's.
#include "MedianRatio.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int messages_per_run = 10'000;
constexpr UINT timed_message = WM_USER + 1;
constexpr double goal_ratio = 3.0;

using steady = std::chrono::steady_clock;

std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count();
}

// Each run's median, in microseconds, by benchmark.
std::map<std::string, std::vector<double>> &medians()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// What the receiving thread saw: the latency of each message, and how many it has taken.
struct Receipts {
    std::vector<std::int64_t> latencies = std::vector<std::int64_t>(messages_per_run);
    std::atomic<int> taken{0};

    void take(std::int64_t sent_at)
    {
        int index = taken.load(std::memory_order_relaxed);
        latencies[static_cast<std::size_t>(index)] = now_ns() - sent_at;
        taken.store(index + 1, std::memory_order_release);
    }

    // The sender waits for each message to arrive before it sends the next one.
    void wait_for(int count) const
    {
        while (taken.load(std::memory_order_acquire) < count)
            std::this_thread::yield();
    }

    double median_us()
    {
        std::vector<double> us(latencies.begin(), latencies.end());
        return bench::median_of(std::move(us)) / 1000.0;
    }
};

Receipts *receiving = nullptr;

LRESULT CALLBACK receiving_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == timed_message) {
        receiving->take(static_cast<std::int64_t>(lparam));
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
}

void record(benchmark::State &state, const char *name, double median_us)
{
    medians()[name].push_back(median_us);
    state.counters["median_us"] = median_us;
}

void PostToTheUiThread(benchmark::State &state)
{
    static ATOM registered = [] {
        WNDCLASSA receiver{};
        receiver.lpfnWndProc = receiving_procedure;
        receiver.lpszClassName = "KorvanaBenchReceiver";
        return RegisterClassA(&receiver);
    }();
    (void)registered;
    for (auto _ : state) {
        Receipts receipts;
        receiving = &receipts;
        std::atomic<HWND> window{nullptr};
        std::thread ui([&] {
            window = CreateWindowExA(0, "KorvanaBenchReceiver", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                     nullptr);
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0)
                DispatchMessageA(&message);
        });
        while (!window.load())
            std::this_thread::yield();
        for (int i = 0; i < messages_per_run; ++i) {
            PostMessageA(window, timed_message, 0, static_cast<LPARAM>(now_ns()));
            receipts.wait_for(i + 1);
        }
        PostMessageA(window, WM_CLOSE, 0, 0);
        ui.join();
        record(state, "PostToTheUiThread", receipts.median_us());
    }
}

void PingThroughAnEventfd(benchmark::State &state)
{
    for (auto _ : state) {
        Receipts receipts;
        int event = eventfd(0, 0);
        std::atomic<std::int64_t> sent_at{0};
        std::thread ui([&] {
            for (int i = 0; i < messages_per_run; ++i) {
                std::uint64_t count = 0;
                if (read(event, &count, sizeof count) != sizeof count)
                    return;
                receipts.take(sent_at.load(std::memory_order_acquire));
            }
        });
        for (int i = 0; i < messages_per_run; ++i) {
            sent_at.store(now_ns(), std::memory_order_release);
            std::uint64_t one = 1;
            if (write(event, &one, sizeof one) != sizeof one)
                break;
            receipts.wait_for(i + 1);
        }
        ui.join();
        close(event);
        record(state, "PingThroughAnEventfd", receipts.median_us());
    }
}

BENCHMARK(PostToTheUiThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PingThroughAnEventfd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    bench::run_five_times(argc, argv);
    bench::print_ratio_goal("PostToTheUiThread", bench::median_of(medians()["PostToTheUiThread"]),
                            "PingThroughAnEventfd", bench::median_of(medians()["PingThroughAnEventfd"]),
                            "us median delivery", goal_ratio);
    return 0;
}
