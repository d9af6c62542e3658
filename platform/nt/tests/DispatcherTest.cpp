/*
 * Checks the waits, wake-ups and tick count that drivers rely on, each test building its own
 * events, mutex, semaphore or list on the stack. Most tests run on one thread and use a zero
 * timeout as a poll: the status tells whether the object was signalled at that moment, without
 * blocking. Where ownership or a hand-over between threads matters, a second std::thread takes
 * part and is joined before its results are read. A null timeout waits without limit, so a lost
 * wake-up there shows as a hang rather than a failed expectation.
 */
#include "KernelFixture.h"

#include <chrono>
#include <thread>

namespace nt::test {
namespace {

// Timeouts count in 100-nanosecond units, and a negative value means relative to now: 1 ms becomes
// -10000. Zero ms gives 0, which polls.
LARGE_INTEGER relative_ms(LONGLONG ms)
{
    LARGE_INTEGER t;
    t.QuadPart = -ms * 10'000;
    return t;
}

using Dispatcher = KernelTest;

TEST_F(Dispatcher, WaitsTimeOutWithStatusTimeout)
{
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    LARGE_INTEGER past;
    KeQuerySystemTime(&past);
    // One second ago as an absolute time, so the deadline has already passed when the wait begins.
    past.QuadPart -= 10'000'000;
    LARGE_INTEGER zero{};
    LARGE_INTEGER brief = relative_ms(1);
    for (LARGE_INTEGER *timeout : {&zero, &brief, &past})
        EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, timeout), STATUS_TIMEOUT);
    // A signalled object wins over an expired timeout: the same zero timeout now gives success.
    KeSetEvent(&event, IO_NO_INCREMENT, FALSE);
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
}

TEST_F(Dispatcher, SynchronizationEventReleasesOneWaitNotificationEventStaysSet)
{
    LARGE_INTEGER zero{};
    KEVENT sync, notification;
    KeInitializeEvent(&sync, SynchronizationEvent, TRUE);
    KeInitializeEvent(&notification, NotificationEvent, TRUE);
    EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    // The first wait reset the synchronization event as it was satisfied, so a second poll finds
    // nothing.
    EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
    EXPECT_EQ(KeWaitForSingleObject(&notification, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ(KeWaitForSingleObject(&notification, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    // The return value is the state before the reset; 1 shows that two satisfied waits left the
    // notification event set.
    EXPECT_EQ(KeResetEvent(&notification), 1);
    EXPECT_EQ(KeWaitForSingleObject(&notification, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
}

TEST_F(Dispatcher, MutexIsRecursiveForItsOwnerAndExcludesOthers)
{
    KMUTEX mutex;
    KeInitializeMutex(&mutex, 1);
    LARGE_INTEGER zero{};
    EXPECT_EQ(KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    NTSTATUS other = STATUS_SUCCESS;
    // Ownership belongs to a thread, so exclusion can only be seen from another one. It polls,
    // because an unlimited wait would block the join while this thread holds the mutex.
    std::thread([&] { other = KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, &zero); }).join();
    EXPECT_EQ(other, STATUS_TIMEOUT);
    KeReleaseMutex(&mutex, FALSE);
    std::thread([&] { other = KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, &zero); }).join();
    EXPECT_EQ(other, STATUS_TIMEOUT) << "one release of two acquisitions still owns it";
    KeReleaseMutex(&mutex, FALSE);
    // State 1 means free: both acquisitions have been matched by a release.
    EXPECT_EQ(KeReadStateMutex(&mutex), 1);
}

TEST_F(Dispatcher, SemaphoreCountsReleasesAndWakesAWaiter)
{
    KSEMAPHORE semaphore;
    KeInitializeSemaphore(&semaphore, 0, 0x7FFFFFFF);
    // A start value no satisfied wait returns, so the later check proves that the wait itself
    // wrote the result.
    NTSTATUS waited = STATUS_PENDING;
    std::thread waiter([&] { waited = KeWaitForSingleObject(&semaphore, Executive, KernelMode, FALSE, nullptr); });
    // The previous count is 0 whether or not the waiter is already blocked; if the release comes
    // first, the waiter takes the stored unit instead.
    EXPECT_EQ(KeReleaseSemaphore(&semaphore, IO_NO_INCREMENT, 1, FALSE), 0);
    waiter.join();
    EXPECT_EQ(waited, STATUS_SUCCESS);
    KeReleaseSemaphore(&semaphore, IO_NO_INCREMENT, 2, FALSE);
    // Exactly 2, since the waiter used up the first unit; a leftover would read 3.
    EXPECT_EQ(KeReadStateSemaphore(&semaphore), 2);
}

TEST_F(Dispatcher, WaitAnyGivesTheIndexOfTheSignalledObject)
{
    KEVENT first, second;
    KeInitializeEvent(&first, NotificationEvent, FALSE);
    KeInitializeEvent(&second, NotificationEvent, TRUE);
    PVOID objects[] = {&first, &second};
    KWAIT_BLOCK blocks[2];
    // The second object sits at index 1, hence STATUS_WAIT_1. It is already set, so the unlimited
    // wait returns.
    EXPECT_EQ(KeWaitForMultipleObjects(2, objects, WaitAny, Executive, KernelMode, FALSE, nullptr, blocks),
              STATUS_WAIT_1);
    LARGE_INTEGER zero{};
    // WaitAll needs both events, and the first is never set.
    EXPECT_EQ(KeWaitForMultipleObjects(2, objects, WaitAll, Executive, KernelMode, FALSE, &zero, blocks),
              STATUS_TIMEOUT);
}

// Threads whose waits end quickly spin before they sleep: a hand-over during the spin, or just
// before or after it, must reach the waiter, and a deadline inside the spin must still hold.
TEST_F(Dispatcher, ThreadsHandingOverInQuickSuccessionNeverLoseAWakeUp)
{
    KEVENT ping, pong;
    KeInitializeEvent(&ping, SynchronizationEvent, FALSE);
    KeInitializeEvent(&pong, SynchronizationEvent, FALSE);
    constexpr int rounds = 5000;
    // A plain int is enough: only the other thread writes it, and it is read here after the join.
    int answered = 0;
    std::thread other([&] {
        for (int i = 0; i < rounds; ++i) {
            KeWaitForSingleObject(&ping, Executive, KernelMode, FALSE, nullptr);
            ++answered;
            KeSetEvent(&pong, IO_NO_INCREMENT, FALSE);
        }
    });
    for (int i = 0; i < rounds; ++i) {
        // Strict alternation: each side signals only after its own wait ended, so neither event is
        // set twice before being consumed.
        KeSetEvent(&ping, IO_NO_INCREMENT, FALSE);
        ASSERT_EQ(KeWaitForSingleObject(&pong, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    }
    other.join();
    EXPECT_EQ(answered, rounds);
    LARGE_INTEGER zero{};
    EXPECT_EQ(KeWaitForSingleObject(&pong, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT)
        << "every signal was consumed by exactly one wait";
}

TEST_F(Dispatcher, AWaitAfterShortWaitsStillEndsAtItsTimeout)
{
    KEVENT never;
    KeInitializeEvent(&never, NotificationEvent, FALSE);
    LARGE_INTEGER zero{};
    // Three waits that end at once, so that the timed waits below run on a thread with a history
    // of short waits.
    for (int i = 0; i < 3; ++i)
        KeWaitForSingleObject(&never, Executive, KernelMode, FALSE, &zero);
    for (LONGLONG ms : {0LL, 1LL, 20LL}) {
        LARGE_INTEGER timeout = relative_ms(ms);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(KeWaitForSingleObject(&never, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
        // Only the lower bound is checked, as a busy machine may wake the thread late. The clock
        // starts before the wait, so its reading covers the whole timeout.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(ms));
    }
}

TEST_F(Dispatcher, InterlockedListIsFirstInFirstOut)
{
    KSPIN_LOCK lock;
    KeInitializeSpinLock(&lock);
    LIST_ENTRY head, a, b;
    InitializeListHead(&head);
    // Insertion returns the former last entry, or null for an empty list; the second insertion
    // therefore returns the first entry.
    EXPECT_EQ(ExInterlockedInsertTailList(&head, &a, &lock), nullptr);
    EXPECT_EQ(ExInterlockedInsertTailList(&head, &b, &lock), &a);
    EXPECT_EQ(ExInterlockedRemoveHeadList(&head, &lock), &a);
    EXPECT_EQ(ExInterlockedRemoveHeadList(&head, &lock), &b);
    EXPECT_EQ(ExInterlockedRemoveHeadList(&head, &lock), nullptr);
}

TEST_F(Dispatcher, TickCountTimesIncrementFollowsSystemStart)
{
    LARGE_INTEGER before, after;
    KeQueryTickCount(&before);
    // One tick is 156250 units, or 15.625 ms, so 32 ms spans two of them and the count must grow.
    LARGE_INTEGER wait = relative_ms(32);
    KeDelayExecutionThread(KernelMode, FALSE, &wait);
    KeQueryTickCount(&after);
    EXPECT_EQ(KeQueryTimeIncrement(), 156250u);
    EXPECT_GT(after.QuadPart, before.QuadPart);
}

} // namespace
} // namespace nt::test
