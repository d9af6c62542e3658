// Sequential reads and writes of a 256 MiB AES container mounted on E:, in 64 KiB requests from
// this process through the machine's kernel host and Korvdrv, beside a plain read of the
// container file itself through the host and the crypto library's own chain-1 speed over the
// same request size. The cipher is no longer what a mounted volume waits for: the volume's goal
// is half the speed of reading its container as a file, the host's path it cannot go below.
#include "CpuCost.h"
#include "GoalReport.h"
#include "KorvdrvMachine.h"

#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr uint64_t volume_bytes = 256ull << 20;
constexpr DWORD request_size = 64u << 10;
constexpr uint32_t sectors_per_request = request_size / SECTOR_SIZE;
constexpr int aes_chain = 1;
constexpr uint32_t drive_e = 4;
constexpr LONGLONG container_header_bytes = 512;

std::vector<uint8_t> random_bytes(std::size_t length)
{
    std::mt19937 gen(1234);
    std::vector<uint8_t> bytes(length);
    for (auto &b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

bench::KorvdrvMachine &mounted()
{
    static bench::KorvdrvMachine instance;
    static bool mounted_once = instance.mount_new_container("big.qvd", volume_bytes, drive_e);
    (void)mounted_once;
    return instance;
}

// One pass over the volume's bytes on `file` from `start` in whole requests; whether all went.
bool TransferVolumeBytes(HANDLE file, LONGLONG start, bool read, std::vector<uint8_t> &buffer)
{
    LARGE_INTEGER at{};
    at.QuadPart = start;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    uint64_t total = 0;
    DWORD done = 0;
    for (uint64_t offset = 0; offset < volume_bytes; offset += request_size) {
        BOOL ok = read ? ReadFile(file, buffer.data(), request_size, &done, nullptr)
                       : WriteFile(file, buffer.data(), request_size, &done, nullptr);
        if (!ok)
            break;
        total += done;
    }
    benchmark::DoNotOptimize(buffer.data());
    return total == volume_bytes;
}

void TransferThroughDriveE(benchmark::State &state, bool read)
{
    if (!mounted().error.empty()) {
        state.SkipWithError(mounted().error.c_str());
        return;
    }
    HANDLE e = CreateFileA("\\\\.\\E:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> buffer = random_bytes(request_size);
    bench::CpuCost cost(bench::host_pid(mounted().machine.layout()));
    for (auto _ : state) {
        if (!TransferVolumeBytes(e, 0, read, buffer)) {
            state.SkipWithError("the volume did not transfer all its bytes");
            break;
        }
    }
    state.counters["cores"] = cost.cores();
    CloseHandle(e);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_bytes));
}

// The container's data as the host serves any file of C:, past its header as Korvdrv reads it.
void ReadContainerFile(benchmark::State &state)
{
    if (!mounted().error.empty()) {
        state.SkipWithError(mounted().error.c_str());
        return;
    }
    HANDLE file = CreateFileA("C:\\big.qvd", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> buffer(request_size);
    for (auto _ : state) {
        if (!TransferVolumeBytes(file, container_header_bytes, true, buffer)) {
            state.SkipWithError("the container file did not give all its bytes");
            break;
        }
    }
    CloseHandle(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_bytes));
}

void ReadDriveE(benchmark::State &state)
{
    TransferThroughDriveE(state, true);
}

void WriteDriveE(benchmark::State &state)
{
    TransferThroughDriveE(state, false);
}

void ChainCrypto(benchmark::State &state, bool decrypt)
{
    std::vector<uint8_t> schedules(MAX_CHAIN_SCHEDULE_SIZE);
    std::vector<uint8_t> key = random_bytes(MAX_CHAIN_KEY_SIZE + 8);
    std::vector<uint8_t> seed = random_bytes(32);
    // The driver learns its chain from the header; a constant here would let the compiler fold
    // the chain's dispatch away and measure a cipher no volume runs.
    int chain = aes_chain;
    benchmark::DoNotOptimize(chain);
    InitChainKeys(chain, key.data(), schedules.data());
    std::vector<uint8_t> data = random_bytes(request_size);
    for (auto _ : state) {
        if (decrypt)
            DecryptSectors(data.data(), 1, sectors_per_request, schedules.data(), seed.data(), chain);
        else
            EncryptSectors(data.data(), 1, sectors_per_request, schedules.data(), seed.data(), chain);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request_size));
}

void DecryptChain1(benchmark::State &state)
{
    ChainCrypto(state, true);
}

void EncryptChain1(benchmark::State &state)
{
    ChainCrypto(state, false);
}

} // namespace

// Each cipher run lasts about as long as a pass over the volume, so both average the machine's
// drift over the same stretch.
BENCHMARK(DecryptChain1)->MinTime(2.0);
BENCHMARK(ReadContainerFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadDriveE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncryptChain1)->MinTime(2.0);
BENCHMARK(WriteDriveE)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"ReadDriveE", "ReadContainerFile", 0.5}});
}
