// A 100 MiB file copied from C: onto a FAT32 volume of a mounted AES container and read back,
// in 64 KiB requests, beside the raw speed of another mounted container read and written through
// \\.\E: in the same requests. The file system's goal is half the raw volume speed. Runs are
// interleaved at random, so each benchmark makes what it reads before it starts.
#include "GoalReport.h"
#include "KorvdrvMachine.h"

#include "platform/machine/tests/FormatThroughFmifs.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

namespace {

using machine::testing::format_through_fmifs;

// A whole number of 1 MiB source blocks (100) and of 64 KiB requests (1600), so the loops that
// count up to it land on it exactly and the checks can ask for equality.
constexpr uint64_t file_bytes = 100ull << 20;
// Larger than file_bytes, so a raw pass from offset 0 ends inside the volume.
constexpr uint64_t raw_volume_bytes = 128ull << 20;
// Room for the copy, and enough 4 KiB clusters for FAT32: 320 MiB / 4096 = 81920, above the 65525
// at which FAT32 begins.
constexpr uint64_t fat_volume_bytes = 320ull << 20;
constexpr ULONG fat_cluster_bytes = 4096; // what Windows picks for FAT32 of this size
constexpr DWORD request_size = 64u << 10;
// Drive numbers count from A: as 0, so 4 is E: and 5 is F:. They have to agree with the letters in
// the device and file paths below.
constexpr uint32_t drive_e = 4;
constexpr uint32_t drive_f = 5;
constexpr const char *source_path = "C:\\source.bin";
constexpr const char *copy_path = "F:\\copy.bin";

void write_source(const std::filesystem::path &path)
{
    std::vector<char> block(1u << 20);
    // The cast keeps the low byte: 7, 38, 69 and so on, with i = 9 giving 286 - 256 = 30. The
    // pattern repeats every 256 bytes.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + 7);
    std::ofstream out(path, std::ios::binary);
    for (uint64_t written = 0; written < file_bytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// Sets everything up on the first call and hands back the same machine afterwards. A failed setup
// is not tried again; callers look at `error` before touching a drive.
bench::KorvdrvMachine &machine()
{
    static bench::KorvdrvMachine instance;
    static bool ready = [] {
        write_source(instance.machine.c_drive("source.bin"));
        if (!instance.mount_new_container("raw.qvd", raw_volume_bytes, drive_e) ||
            !instance.mount_new_container("fat.qvd", fat_volume_bytes, drive_f))
            return false;
        // Formatting needs F: mounted, so it follows both mounts. E: gets no file system, as it is
        // only used raw.
        if (!format_through_fmifs(u'F', u"FAT32", u"BENCH", fat_cluster_bytes)) {
            instance.error = "F: was not formatted";
            return false;
        }
        return true;
    }();
    (void)ready;
    return instance;
}

// Moves `file_bytes` between the two handles, or through the buffer alone when one is missing.
uint64_t transfer(HANDLE from, HANDLE to, std::vector<uint8_t> &buffer)
{
    uint64_t total = 0;
    while (total < file_bytes) {
        DWORD done = 0;
        // A failed read or the end of the source stops the loop with a short total, which callers
        // detect by comparing it with file_bytes.
        if (from != INVALID_HANDLE_VALUE && (!ReadFile(from, buffer.data(), request_size, &done, nullptr) || done == 0))
            break;
        // With no source, each round counts as a full request and sends whatever the buffer
        // already holds.
        if (from == INVALID_HANDLE_VALUE)
            done = request_size;
        // Preset to the full count so that a round without a destination passes as complete.
        DWORD written = done;
        if (to != INVALID_HANDLE_VALUE && (!WriteFile(to, buffer.data(), done, &written, nullptr) || written != done))
            break;
        total += done;
    }
    benchmark::DoNotOptimize(buffer.data());
    return total;
}

void RawVolume(benchmark::State &state, bool read)
{
    if (!machine().error.empty()) {
        state.SkipWithError(machine().error.c_str());
        return;
    }
    HANDLE e = CreateFileA("\\\\.\\E:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> buffer(request_size, 0x5A);
    for (auto _ : state) {
        LARGE_INTEGER start{};
        // The handle's position moves on by 100 MiB in each pass. Without the rewind a second pass
        // would start there and run off the end of the 128 MiB volume.
        SetFilePointerEx(e, start, nullptr, FILE_BEGIN);
        if (transfer(read ? e : INVALID_HANDLE_VALUE, read ? INVALID_HANDLE_VALUE : e, buffer) != file_bytes) {
            state.SkipWithError("the volume did not transfer all its bytes");
            break;
        }
    }
    CloseHandle(e);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}

void RawWriteE(benchmark::State &state)
{
    RawVolume(state, false);
}

void RawReadE(benchmark::State &state)
{
    RawVolume(state, true);
}

// The source file copied onto F:, whole or not at all.
bool copy_onto_fat32(std::vector<uint8_t> &buffer)
{
    HANDLE source = CreateFileA(source_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // CREATE_ALWAYS empties an earlier copy, so every pass allocates the file's clusters anew
    // instead of overwriting them.
    HANDLE copy = CreateFileA(copy_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Both handles are checked first because transfer takes INVALID_HANDLE_VALUE to mean a side
    // left out on purpose, and would count a failed open as a full copy.
    uint64_t copied =
        source != INVALID_HANDLE_VALUE && copy != INVALID_HANDLE_VALUE ? transfer(source, copy, buffer) : 0;
    CloseHandle(source);
    CloseHandle(copy);
    return copied == file_bytes;
}

void CopyOntoFat32(benchmark::State &state)
{
    // This first call to machine() may do the whole setup, which stays untimed because it comes
    // before the state loop.
    if (!machine().error.empty()) {
        state.SkipWithError(machine().error.c_str());
        return;
    }
    std::vector<uint8_t> buffer(request_size);
    for (auto _ : state) {
        // The timed work takes in reading the source from C:, both opens and both closes, not just
        // the writes to F:.
        if (!copy_onto_fat32(buffer)) {
            state.SkipWithError("the file was not copied whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}

void ReadBackFromFat32(benchmark::State &state)
{
    if (!machine().error.empty()) {
        state.SkipWithError(machine().error.c_str());
        return;
    }
    std::vector<uint8_t> buffer(request_size);
    // Done ahead of the state loop, so the copying is not part of the read time.
    if (!copy_onto_fat32(buffer)) {
        state.SkipWithError("the file was not copied to be read back");
        return;
    }
    for (auto _ : state) {
        HANDLE copy = CreateFileA(copy_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // A failed open counts as 0 bytes and so fails the check below.
        uint64_t read = copy != INVALID_HANDLE_VALUE ? transfer(copy, INVALID_HANDLE_VALUE, buffer) : 0;
        CloseHandle(copy);
        if (read != file_bytes) {
            state.SkipWithError("the copy did not read back whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}

} // namespace

// Wall-clock time, since the default rate is worked out from this thread's CPU time and would
// leave out time spent waiting for a request.
BENCHMARK(RawWriteE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyOntoFat32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawReadE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBackFromFat32)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // UseRealTime adds "/real_time" to the reported names; the goals still match because the
    // reporter accepts a name followed by '/'. A copy at 60 MiB/s against a raw 100 gives 0.60 and
    // meets the goal.
    return bench::run_with_goals(argc, argv,
                                 {{"CopyOntoFat32", "RawWriteE", 0.5}, {"ReadBackFromFat32", "RawReadE", 0.5}});
}
