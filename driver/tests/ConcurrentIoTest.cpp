// Many requests at once on two volumes while one of them is dismounted by force.
//
// The machine's calls wait for each request, so "64 requests in flight" is 64 threads: 8 clients of
// 64 threads, each client with its own handle, 4 clients on E and 4 on F, every thread issuing
// synchronous reads and writes of its own two sectors. That puts up to 512 requests in the volume
// queues and below them at once, which is what the driver has to survive.
#include "InKernelKorvdrv.h"

#include "crypto/tests/program/SectorPattern.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace korvdrv::testing {
namespace {

constexpr const char *password = "many at once";
constexpr int clients = 8;
constexpr int threads_per_client = 64;
constexpr int rounds = 12;
constexpr ULONG sectors_per_thread = 2;
constexpr ULONG bytes_per_thread = sectors_per_thread * 512;
constexpr uint64_t volume_sectors = (clients / 2) * threads_per_client * sectors_per_thread;

// What a thread writes in a round: unlike every other thread's data and its own other rounds.
void FillRound(int client, int thread, int round, uint8_t *data)
{
    for (ULONG i = 0; i < bytes_per_thread; i++)
        data[i] = static_cast<uint8_t>(client * 37 + thread * 11 + round * 5 + i * 3);
}

struct Tally {
    std::atomic<int> completed_on_e{0};
    std::atomic<int> failed_after_dismount{0};
    std::mutex lock;
    std::vector<std::string> faults;

    void fault(const std::string &what)
    {
        std::lock_guard guard(lock);
        faults.push_back(what);
    }
};

// One thread's work: check the sectors it owns, then write and read them back each round.
// On E a failure is the forced dismount arriving; after it the thread stops.
void RunThread(HANDLE volume, int client, int thread, bool may_fail, Tally *tally)
{
    const ULONG first = static_cast<ULONG>(((client % (clients / 2)) * threads_per_client + thread)) *
                        sectors_per_thread;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(first) * 512;
    std::vector<uint8_t> expected(bytes_per_thread);
    for (ULONG s = 0; s < sectors_per_thread; s++)
        SectorPattern(first + s + 1, expected.data() + s * 512);
    std::vector<uint8_t> buffer(bytes_per_thread);
    std::string who = "client " + std::to_string(client) + " thread " + std::to_string(thread);

    auto transfer = [&](bool read, uint8_t *data) {
        IO_STATUS_BLOCK io{};
        NTSTATUS status = read ? ZwReadFile(volume, nullptr, nullptr, nullptr, &io, data, bytes_per_thread, &at, nullptr)
                               : ZwWriteFile(volume, nullptr, nullptr, nullptr, &io, data, bytes_per_thread, &at,
                                             nullptr);
        if (NT_SUCCESS(status) && io.Information != bytes_per_thread)
            tally->fault(who + ": completed with " + std::to_string(io.Information) + " bytes");
        if (!NT_SUCCESS(status) && !may_fail)
            tally->fault(who + ": failed with status " + std::to_string(status));
        return NT_SUCCESS(status);
    };

    for (int round = 0; round <= rounds; round++) {
        if (!transfer(true, buffer.data())) {
            tally->failed_after_dismount++;
            return;
        }
        if (buffer != expected)
            tally->fault(who + ": round " + std::to_string(round) + " read wrong data");
        if (may_fail)
            tally->completed_on_e++;
        if (round == rounds)
            return;
        FillRound(client, thread, round, expected.data());
        if (!transfer(false, expected.data())) {
            tally->failed_after_dismount++;
            return;
        }
        if (may_fail)
            tally->completed_on_e++;
    }
}

using ConcurrentIo = InKernelKorvdrv;

TEST_F(ConcurrentIo, TwoBusyVolumesSurviveAForcedDismountOfOne)
{
    ASSERT_EQ(mount(make_container("e.qvd", 1, password, volume_sectors), password, kernel_drive_e), VOLDRV_OK);
    ASSERT_EQ(mount(make_container("f.qvd", 3, password, volume_sectors), password, kernel_drive_f), VOLDRV_OK);
    std::vector<HANDLE> handles;
    for (int client = 0; client < clients; client++) {
        handles.push_back(open(client < clients / 2 ? u"\\Device\\KorvdrvVolumeE" : u"\\Device\\KorvdrvVolumeF"));
        ASSERT_NE(handles.back(), nullptr);
    }

    Tally tally;
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; client++)
        for (int thread = 0; thread < threads_per_client; thread++)
            threads.emplace_back(RunThread, handles[client], client, thread, client < clients / 2, &tally);

    // In the middle: once a quarter of the requests on E have completed.
    const int quarter = (clients / 2) * threads_per_client * (2 * rounds + 1) / 4;
    while (tally.completed_on_e.load() < quarter)
        std::this_thread::yield();
    EXPECT_EQ(dismount(kernel_drive_e, 1), VOLDRV_OK);

    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &fault : tally.faults)
        ADD_FAILURE() << fault;
    EXPECT_GT(tally.failed_after_dismount.load(), 0) << "the dismount came after everything on E had finished";
    EXPECT_FALSE(named(u"\\Device\\KorvdrvVolumeE"));

    for (HANDLE handle : handles)
        ZwClose(handle);
    EXPECT_EQ(dismount(kernel_drive_f, 0), VOLDRV_OK);
}

} // namespace
} // namespace korvdrv::testing
