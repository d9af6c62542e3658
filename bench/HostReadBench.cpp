// Sequential reads of a 256 MiB file in 64 KiB requests: ReadFile from this process through the
// machine's kernel host (another process), beside pread on the same Linux file. The host's
// folder file system serves the drive's file with pread itself, so the difference is what the
// trip through the host costs. The goal is half of pread's speed, at no more than one and a half
// cores for the program and the host together.
#include "ConnectedMachine.h"
#include "CpuCost.h"
#include "GoalReport.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace {

constexpr std::size_t file_size = 256u << 20;
constexpr DWORD request_size = 64u << 10;

// The file is the host's to serve once the machine is connected.
struct Machine : bench::ConnectedMachine {
    Machine()
    {
        std::vector<char> block(1u << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31);
        std::ofstream out(machine.c_drive("big.bin"), std::ios::binary);
        for (std::size_t written = 0; written < file_size; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
};

Machine &machine()
{
    static Machine instance;
    return instance;
}

void PreadLinuxFile(benchmark::State &state)
{
    int fd = ::open(machine().machine.c_drive("big.bin").c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(request_size);
    for (auto _ : state) {
        std::size_t total = 0;
        for (off_t offset = 0; offset < static_cast<off_t>(file_size); offset += request_size)
            total += static_cast<std::size_t>(::pread(fd, buffer.data(), request_size, offset));
        benchmark::DoNotOptimize(total);
        if (total != file_size)
            state.SkipWithError("short read");
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file_size));
}

void ReadFileThroughHost(benchmark::State &state)
{
    if (!machine().port) {
        state.SkipWithError("the kernel host did not start");
        return;
    }
    HANDLE file = CreateFileA("C:\\big.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<char> buffer(request_size);
    bench::CpuCost cost(bench::host_pid(machine().machine.layout()));
    for (auto _ : state) {
        LARGE_INTEGER start{};
        SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
        std::size_t total = 0;
        DWORD read = 0;
        while (ReadFile(file, buffer.data(), request_size, &read, nullptr) && read > 0)
            total += read;
        benchmark::DoNotOptimize(total);
        if (total != file_size)
            state.SkipWithError("short read");
    }
    state.counters["cores"] = cost.cores();
    CloseHandle(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file_size));
}

BENCHMARK(PreadLinuxFile)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(ReadFileThroughHost)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"ReadFileThroughHost", "PreadLinuxFile", 0.5}},
                                 {{"ReadFileThroughHost", "cores", 1.5}});
}
