// Waiting for the process's mutexes: taking them, waiting for another thread's, and finding
// one abandoned by a thread that ended holding it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Gives each test two mutexes that nobody owns yet. Ownership belongs to a thread and not to the
// process, so the tests need further threads to see a mutex as taken.
class Waits : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (HANDLE &mutex : mutexes) {
            mutex = CreateMutexA(nullptr, FALSE, nullptr);
            // A fatal failure in SetUp keeps the test's body from running, so tests can use both
            // handles unchecked.
            ASSERT_NE(mutex, nullptr);
        }
    }
    void TearDown() override
    {
        for (HANDLE mutex : mutexes)
            CloseHandle(mutex);
    }

    // What a wait of another thread gives, made while this thread holds what it holds.
    static DWORD wait_elsewhere(HANDLE mutex, DWORD milliseconds)
    {
        DWORD result = 0;
        // The calling thread could simply take its own mutex again, so only another thread can
        // tell whether it is held. The caller is blocked in join meanwhile, so an INFINITE wait
        // for a mutex the caller holds would never end.
        std::thread([&] {
            result = WaitForSingleObject(mutex, milliseconds);
            // Both results mean the thread now owns the mutex. Ending without the release would
            // make the next wait report WAIT_ABANDONED.
            if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
                ReleaseMutex(mutex);
        }).join();
        return result;
    }

    HANDLE mutexes[2] = {};
};

TEST_F(Waits, AThreadTakesAFreeMutexAsOftenAsItLikesAndOthersWaitUntilItIsReleasedAsOften)
{
    HANDLE mutex = mutexes[0];
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    // Even an endless wait returns at once for the owner. The mutex is now taken twice and needs
    // two releases.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(wait_elsewhere(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(wait_elsewhere(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "taken twice, released once";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(wait_elsewhere(mutex, 0), WAIT_OBJECT_0);
}

TEST_F(Waits, AWaitingThreadGetsTheMutexWhenItsHolderReleasesIt)
{
    // Owned by this thread from its creation, so the waiter cannot get it before the release
    // below.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    std::atomic<bool> released{false};
    std::atomic<bool> got_it_after_release{false};
    std::thread waiter([&] {
        DWORD result = WaitForSingleObject(mutex, INFINITE);
        got_it_after_release = result == WAIT_OBJECT_0 && released.load();
        ReleaseMutex(mutex);
    });
    // The waiter may or may not be in its wait yet; either way it must not get the mutex first.
    std::this_thread::yield();
    // Set before the release: in the other order the waiter could take the mutex and still read
    // false.
    released = true;
    EXPECT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    EXPECT_TRUE(got_it_after_release);
    CloseHandle(mutex);
}

TEST_F(Waits, AMutexHeldByAThreadThatEndedIsAbandonedToTheNextWaiter)
{
    HANDLE mutex = mutexes[0];
    std::thread([&] {
        // Taken twice and never released, so the thread ends as the owner. A failed ASSERT here
        // would leave only the lambda, not the test.
        ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    }).join();
    // WAIT_ABANDONED is still a successful wait, and this thread now owns the mutex.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_ABANDONED));
    // The next waiter owns it, once, and only the first wait hears of the abandonment.
    EXPECT_EQ(wait_elsewhere(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The dead thread's count of two was not inherited: one release freed the mutex, and a second
    // fails because this thread no longer owns it.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));

    // An abandoned mutex wakes a thread that was already waiting for it.
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        WaitForSingleObject(mutex, INFINITE);
        holding = true;
        holding.notify_all();
        // Gives the main thread time to enter its wait before the holder ends without releasing.
        Sleep(20);
    });
    // Without this the main thread could take the mutex first. The holder would then wait for it
    // forever, and so would the join.
    holding.wait(false);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), static_cast<DWORD>(WAIT_ABANDONED));
    holder.join();
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST_F(Waits, AWaitForAnyTakesTheFirstFreeOneAndAWaitForAllTakesThemTogether)
{
    HANDLE held_elsewhere = mutexes[0];
    HANDLE free = mutexes[1];
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        WaitForSingleObject(held_elsewhere, INFINITE);
        holding = true;
        holding.notify_all();
        // Staying alive here keeps the mutex held. If the thread ended now, the mutex would be
        // abandoned instead.
        done.wait(false);
        ReleaseMutex(held_elsewhere);
    });
    holding.wait(false);
    // Index 0 is held by the other thread, so the wait takes index 1 and returns WAIT_OBJECT_0 +
    // 1.
    EXPECT_EQ(WaitForMultipleObjects(2, mutexes, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(ReleaseMutex(free));
    EXPECT_EQ(WaitForMultipleObjects(2, mutexes, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(wait_elsewhere(free, 0), WAIT_OBJECT_0) << "a wait for all that failed took nothing";
    done = true;
    done.notify_all();
    // The holder may not have released its mutex yet, so this wait has no time limit.
    EXPECT_EQ(WaitForMultipleObjects(2, mutexes, TRUE, INFINITE), WAIT_OBJECT_0);
    holder.join();
    // The successful wait for all made this thread the owner of both, so each is refused to
    // another thread.
    EXPECT_EQ(wait_elsewhere(free, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(wait_elsewhere(held_elsewhere, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(free));
    EXPECT_TRUE(ReleaseMutex(held_elsewhere));
}

TEST_F(Waits, AWaitForWhatIsNoObjectFails)
{
    // Every entry is a valid handle, which leaves the count as the only thing wrong in that case.
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
    for (HANDLE &handle : many)
        handle = mutexes[0];
    struct Case {
        const char *name;
        DWORD count;
        const HANDLE *handles;
        DWORD error;
    };
    // Closed straight away, so the value is not null but names no object.
    HANDLE closed = CreateMutexA(nullptr, FALSE, nullptr);
    CloseHandle(closed);
    const Case cases[] = {
        {"no handles", 0, mutexes, ERROR_INVALID_PARAMETER},
        {"more than the most", MAXIMUM_WAIT_OBJECTS + 1, many, ERROR_INVALID_PARAMETER},
        {"no array", 1, nullptr, ERROR_INVALID_PARAMETER},
        {"a closed handle", 1, &closed, ERROR_INVALID_HANDLE},
    };
    for (const Case &one : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(one.count, one.handles, FALSE, 0), WAIT_FAILED) << one.name;
        EXPECT_EQ(GetLastError(), one.error) << one.name;
    }
}

} // namespace
