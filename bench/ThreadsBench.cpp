// Four threads of this one program each reading its own mounted AES container (E: to H:) in
// 64 KiB requests, beside one thread reading one of them. Every volume has its own thread in the
// driver, so nothing below the program need make the four wait for each other; the goal is three
// times the single stream's speed.
#include "CpuCost.h"
#include "GoalReport.h"
#include "KorvdrvMachine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint64_t volume_bytes = 128ull << 20;
constexpr DWORD request_size = 64u << 10;
constexpr uint32_t drive_e = 4;
constexpr int volume_count = 4;

bench::KorvdrvMachine &mounted()
{
    static bench::KorvdrvMachine instance;
    static bool mounted_all = [] {
        for (int i = 0; i < volume_count; ++i)
            if (!instance.mount_new_container("stream" + std::to_string(i) + ".qvd", volume_bytes,
                                              drive_e + static_cast<uint32_t>(i)))
                return false;
        return true;
    }();
    (void)mounted_all;
    return instance;
}

// The volume of the benchmark thread, read from its start to its end each iteration.
void ReadOwnVolume(benchmark::State &state)
{
    if (!mounted().error.empty()) {
        state.SkipWithError(mounted().error.c_str());
        return;
    }
    char letter = static_cast<char>('E' + state.thread_index());
    std::string device = std::string("\\\\.\\") + letter + ":";
    HANDLE volume = CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> buffer(request_size);
    bench::CpuCost cost(bench::host_pid(mounted().machine.layout()));
    for (auto _ : state) {
        LARGE_INTEGER start{};
        SetFilePointerEx(volume, start, nullptr, FILE_BEGIN);
        uint64_t total = 0;
        DWORD done = 0;
        while (total < volume_bytes && ReadFile(volume, buffer.data(), request_size, &done, nullptr) && done > 0)
            total += done;
        benchmark::DoNotOptimize(buffer.data());
        if (total != volume_bytes) {
            state.SkipWithError("the volume did not read back whole");
            break;
        }
    }
    // Every thread measures the whole of both processes over about the same stretch.
    state.counters["cores"] = benchmark::Counter(cost.cores(), benchmark::Counter::kAvgThreads);
    CloseHandle(volume);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_bytes));
}

void ReadOneVolume(benchmark::State &state)
{
    ReadOwnVolume(state);
}

void ReadFourVolumes(benchmark::State &state)
{
    ReadOwnVolume(state);
}

} // namespace

BENCHMARK(ReadOneVolume)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(ReadFourVolumes)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Threads(volume_count);

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"ReadFourVolumes", "ReadOneVolume", 3.0}},
                                 {{"ReadOneVolume", "cores", 1.5}});
}
