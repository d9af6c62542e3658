// One Zero Write pass of the secure-delete engine over a 100 MiB file beside writing 100 MiB with
// plain WriteFile calls, both on the same FAT32 volume of a mounted container. The pass writes
// through, as every wipe does, so what it costs beyond a plain write is what the goal bounds:
// at least 0.8 of the plain write's speed.
#include "GoalReport.h"
#include "KorvdrvMachine.h"

#include "platform/machine/tests/FormatThroughFmifs.h"

#include "shellext/WipeMethod.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using machine::testing::format_through_fmifs;

constexpr uint64_t file_bytes = 100ull << 20;
constexpr uint64_t fat_volume_bytes = 320ull << 20;
constexpr ULONG fat_cluster_bytes = 4096;
constexpr DWORD request_size = 64u << 10;
constexpr uint32_t drive_f = 5;
constexpr const char *wiped_path = "F:\\wiped.bin";
constexpr const char *written_path = "F:\\written.bin";

// Writes `file_bytes` to `path` from its start in 64 KiB requests; false unless all were written.
bool write_whole(const char *path, DWORD disposition)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<uint8_t> buffer(request_size, 0x5A);
    uint64_t total = 0;
    DWORD written = 0;
    while (total < file_bytes && WriteFile(file, buffer.data(), request_size, &written, nullptr) &&
           written == request_size)
        total += written;
    CloseHandle(file);
    return total == file_bytes;
}

bench::KorvdrvMachine &machine()
{
    static bench::KorvdrvMachine instance;
    static bool ready = [] {
        if (!instance.mount_new_container("fat.qvd", fat_volume_bytes, drive_f))
            return false;
        if (!format_through_fmifs(u'F', u"FAT32", u"WIPE", fat_cluster_bytes)) {
            instance.error = "F: was not formatted";
            return false;
        }
        if (!write_whole(wiped_path, CREATE_ALWAYS)) {
            instance.error = "the file to wipe was not written";
            return false;
        }
        return true;
    }();
    (void)ready;
    return instance;
}

void WriteFile100MiB(benchmark::State &state)
{
    if (!machine().error.empty()) {
        state.SkipWithError(machine().error.c_str());
        return;
    }
    for (auto _ : state)
        if (!write_whole(written_path, CREATE_ALWAYS)) {
            state.SkipWithError("the plain write did not write all its bytes");
            break;
        }
    DeleteFileA(written_path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}

void ZeroWritePass100MiB(benchmark::State &state)
{
    if (!machine().error.empty()) {
        state.SkipWithError(machine().error.c_str());
        return;
    }
    std::vector<std::unique_ptr<CWipeMethod>> methods = BuildWipeMethods();
    CWipeWriter writer;
    for (auto _ : state) {
        HANDLE file = CreateFileA(wiped_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH, nullptr);
        BOOL wiped = file != INVALID_HANDLE_VALUE &&
                     methods[ZeroWriteRow]->Wipe(writer, file, static_cast<DWORD>(file_bytes),
                                                 static_cast<DWORD>(file_bytes >> 32), wiped_path, nullptr);
        CloseHandle(file);
        if (!wiped) {
            state.SkipWithError("the pass did not overwrite the whole file");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}

} // namespace

BENCHMARK(WriteFile100MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZeroWritePass100MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"ZeroWritePass100MiB", "WriteFile100MiB", 0.8}});
}
