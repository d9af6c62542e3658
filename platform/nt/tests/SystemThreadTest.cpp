/*
 * Checks the life of system threads: stopping one from a driver's unload routine, tearing the
 * kernel down while one runs, and waiting on a thread object after it ends. Each test creates a
 * thread and, apart from the teardown test, turns its handle into an object reference to wait on.
 */
#include "KernelFixture.h"

#include <atomic>

namespace nt::test {
namespace {

struct Worker {
    KEVENT quit;
    PVOID thread;
    std::atomic<int> rounds{0};
};

// Global because the unload handler captures nothing and has to reach the same event and thread
// object as the test.
Worker worker;

void serve(PVOID context)
{
    auto *self = static_cast<Worker *>(context);
    KeSetPriorityThread(KeGetCurrentThread(), LOW_REALTIME_PRIORITY);
    LARGE_INTEGER second;
    // A negative time is relative, in units of 100 ns, so this is one second.
    second.QuadPart = -10'000'000;
    // A timeout means one more round; setting the event ends the wait with another status and so
    // the loop.
    while (KeWaitForSingleObject(&self->quit, Executive, KernelMode, FALSE, &second) == STATUS_TIMEOUT)
        ++self->rounds;
    PsTerminateSystemThread(STATUS_SUCCESS);
}

using SystemThreads = KernelTest;

TEST_F(SystemThreads, DriverUnloadStopsItsThreadAndWaitsForTheThreadObject)
{
    ScriptedDriver::on_unload = [](PDRIVER_OBJECT) {
        KeSetEvent(&worker.quit, IO_NO_INCREMENT, FALSE);
        EXPECT_EQ(KeWaitForSingleObject(worker.thread, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
        // The reference is dropped only after the wait, since it keeps the thread object alive.
        ObDereferenceObject(worker.thread);
    };
    PDRIVER_OBJECT driver = load();
    KeInitializeEvent(&worker.quit, NotificationEvent, FALSE);
    HANDLE handle = nullptr;
    ASSERT_EQ(PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, serve, &worker),
              STATUS_SUCCESS);
    // The pointer reference outlives the handle, which is closed next. Closing it does not stop
    // the thread, as the running count shows.
    ASSERT_EQ(ObReferenceObjectByHandle(handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &worker.thread, nullptr),
              STATUS_SUCCESS);
    EXPECT_EQ(ZwClose(handle), STATUS_SUCCESS);
    EXPECT_EQ(kernel->threads().running(), 1u);
    EXPECT_TRUE(kernel->unload_driver(driver).ok());
}

TEST_F(SystemThreads, KernelWithRunningSystemThreadsTearsDownCleanly)
{
    // The driver never stops its thread; the kernel, torn down, waits for the thread to end on its own.
    KeInitializeEvent(&worker.quit, NotificationEvent, FALSE);
    // Static storage lets the thread's lambda use the event without a capture, which a plain
    // function pointer could not carry.
    static KEVENT started;
    KeInitializeEvent(&started, NotificationEvent, FALSE);
    HANDLE handle = nullptr;
    ASSERT_EQ(PsCreateSystemThread(
                  &handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr,
                  [](PVOID) {
                      KeSetEvent(&started, IO_NO_INCREMENT, FALSE);
                      LARGE_INTEGER brief;
                      // Also relative: 20,000 units of 100 ns are 2 ms.
                      brief.QuadPart = -20'000;
                      KeDelayExecutionThread(KernelMode, FALSE, &brief);
                  },
                  nullptr),
              STATUS_SUCCESS);
    // Without this wait the kernel could be torn down before the thread had run at all.
    KeWaitForSingleObject(&started, Executive, KernelMode, FALSE, nullptr);
    kernel.reset(); // the handle is still open, the thread may still run
    EXPECT_EQ(ob::live_objects(), 0u);
}

TEST_F(SystemThreads, TerminatedThreadSignalsItsObject)
{
    HANDLE handle = nullptr;
    ASSERT_EQ(PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr,
                                   [](PVOID) { PsTerminateSystemThread(STATUS_UNSUCCESSFUL); }, nullptr),
              STATUS_SUCCESS);
    PVOID thread = nullptr;
    ASSERT_EQ(ObReferenceObjectByHandle(handle, SYNCHRONIZE, *PsThreadType, KernelMode, &thread, nullptr),
              STATUS_SUCCESS);
    // The wait reports that the object was signaled, not the thread's exit status, which is a
    // failure here.
    EXPECT_EQ(KeWaitForSingleObject(thread, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    ObDereferenceObject(thread);
    EXPECT_EQ(ObReferenceObjectByHandle(handle, SYNCHRONIZE, *IoFileObjectType, KernelMode, &thread, nullptr),
              STATUS_OBJECT_TYPE_MISMATCH);
    ZwClose(handle);
    EXPECT_EQ(ZwClose(handle), STATUS_INVALID_HANDLE);
}

} // namespace
} // namespace nt::test
