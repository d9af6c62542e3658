// Creating a 1 GiB FAT container, quick and full, as the program does through the machine's
// kernel host; beside it writing 1 GiB of zeros to a file of C: through the host, the way a full
// creation writes and what it cannot go below, as well as to the Linux file directly and the
// program build's chain-1 sector encryption. The goal is half the speed of the plain writes.
#include "ConnectedMachine.h"
#include "GoalReport.h"

#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"
#include "engine/DriverClient.h"
#include "engine/VolumeCreation.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

constexpr uint64_t volume_size = 1ULL << 30;
constexpr size_t buffer_size = 64 * 1024;

bench::ConnectedMachine &machine()
{
    static bench::ConnectedMachine instance;
    return instance;
}

void CreateContainer(benchmark::State &state)
{
    if (!machine().port) {
        state.SkipWithError("the kernel host did not start");
        return;
    }
    const BOOL quick = state.range(0) != 0;
    CDriverClient client;
    for (auto _ : state) {
        if (!client.CreateVolume("C:\\bench.qvd", TRUE, volume_size, "Rijndael (AES)", "pw", CREATION_FS_FAT, quick))
            state.SkipWithError("creation failed");
        state.PauseTiming();
        std::filesystem::remove(machine().machine.c_drive("bench.qvd"));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_size));
}

void WriteZerosToLinuxFile(benchmark::State &state)
{
    std::string path = machine().machine.c_drive("zeros.bin").string();
    std::vector<char> zeros(buffer_size);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        uint64_t written = 0;
        while (written < volume_size && ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size()))
            written += zeros.size();
        ::close(fd);
        if (written != volume_size)
            state.SkipWithError("short write");
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_size));
}

void WriteZerosToDriveC(benchmark::State &state)
{
    if (!machine().port) {
        state.SkipWithError("the kernel host did not start");
        return;
    }
    std::vector<char> zeros(buffer_size);
    for (auto _ : state) {
        HANDLE file = CreateFileA("C:\\zeros.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        uint64_t written = 0;
        DWORD done = 0;
        while (written < volume_size &&
               WriteFile(file, zeros.data(), static_cast<DWORD>(zeros.size()), &done, nullptr) && done == zeros.size())
            written += done;
        CloseHandle(file);
        if (written != volume_size)
            state.SkipWithError("short write");
        state.PauseTiming();
        DeleteFileA("C:\\zeros.bin");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_size));
}

void EncryptChainOne(benchmark::State &state)
{
    std::vector<uint8_t> schedules(MAX_CHAIN_SCHEDULE_SIZE), seed(32, 7), key(MAX_CHAIN_KEY_SIZE, 9),
        data(buffer_size, 3);
    // The chain comes from the user's choice at run time; a constant would let the compiler fold
    // the chain's dispatch away.
    int chain = 1;
    benchmark::DoNotOptimize(chain);
    InitChainKeys(chain, key.data(), schedules.data());
    for (auto _ : state) {
        EncryptSectors(data.data(), 1, buffer_size / SECTOR_SIZE, schedules.data(), seed.data(), chain);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer_size));
}

} // namespace

// As long as a full creation takes, so both average the machine's drift over the same stretch.
BENCHMARK(EncryptChainOne)->MinTime(8.0);
BENCHMARK(WriteZerosToLinuxFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(WriteZerosToDriveC)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(CreateContainer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"CreateContainer/0", "WriteZerosToDriveC", 0.5}});
}
