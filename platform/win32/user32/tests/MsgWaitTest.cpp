// MsgWaitForMultipleObjects over a thread's queue and the process's mutexes: whichever comes
// first ends the wait, and says which it was.
#include "ModelFixture.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace user32_test {
namespace {

// Waits on a mutex and the message queue together and checks which one the result names. SetUp
// starts a thread that takes the mutex and keeps it until release_from_holder, so a test begins
// with a handle that is not signaled and decides itself when that changes. With end_holding set,
// the thread exits still owning the mutex, which makes it abandoned.
class MsgWait : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        window = top("waiting");
        // Held by another thread until the test lets it go.
        holder = std::thread([this] {
            WaitForSingleObject(mutex, INFINITE);
            holding = true;
            holding.notify_all();
            // Returns at once if let_go is already true, so a release that comes early is not
            // lost.
            let_go.wait(false);
            if (!end_holding)
                ReleaseMutex(mutex);
        });
        // Without this the test could reach its wait before the holder owns the mutex and take it
        // itself.
        holding.wait(false);
    }
    void TearDown() override
    {
        // Harmless after a test has already released it; it makes sure the join below can finish.
        release_from_holder();
        holder.join();
        CloseHandle(mutex);
        ModelTest::TearDown();
    }

    void release_from_holder()
    {
        let_go = true;
        let_go.notify_all();
    }

    HWND window = nullptr;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    std::thread holder;
    std::atomic<bool> holding{false};
    std::atomic<bool> let_go{false};
    bool end_holding = false;
};

TEST_F(MsgWait, AMessagePostedFromAnotherThreadEndsTheWaitAfterTheHandles)
{
    std::thread poster([this] { PostMessageA(window, WM_APP + 1, 7, 0); });
    // Input counts as one more object after the handles: with one handle, index 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &mutex, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    poster.join();
    MSG got{};
    ASSERT_TRUE(PeekMessageA(&got, window, WM_APP + 1, WM_APP + 1, PM_REMOVE));
    EXPECT_EQ(got.wParam, 7u);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &mutex, FALSE, 0, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the message was seen already, and the mutex is still held";
}

TEST_F(MsgWait, AMutexReleasedElsewhereEndsTheWaitAndIsTaken)
{
    release_from_holder();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &mutex, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    std::atomic<DWORD> elsewhere{0};
    // Asked from another thread, because a mutex lets its owner take it again and a check here
    // would succeed.
    std::thread([&] { elsewhere = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(elsewhere.load(), static_cast<DWORD>(WAIT_TIMEOUT)) << "this thread holds it now";
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST_F(MsgWait, AMutexItsHolderLeftBehindEndsTheWaitAsAbandonedAndSaysWhichOne)
{
    HANDLE busy = CreateMutexA(nullptr, FALSE, nullptr);
    std::atomic<bool> busy_held{false};
    std::atomic<bool> done{false};
    std::thread busy_holder([&] {
        WaitForSingleObject(busy, INFINITE);
        busy_held = true;
        busy_held.notify_all();
        done.wait(false);
        ReleaseMutex(busy);
    });
    busy_held.wait(false);
    // Set before let_go, which the holder waits on before it reads this plain bool.
    end_holding = true;
    release_from_holder();
    HANDLE both[2] = {busy, mutex};
    // busy, index 0, stays held, so the result names index 1. An abandoned mutex still passes to
    // the waiter, which is why ReleaseMutex succeeds next.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(mutex));
    done = true;
    done.notify_all();
    busy_holder.join();
    CloseHandle(busy);
}

TEST_F(MsgWait, AWaitForAllNeedsEveryHandleAndInputTogether)
{
    HANDLE own = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE both[2] = {own, mutex};
    PostMessageA(window, WM_APP + 2, 0, 0);
    // MWMO_INPUTAVAILABLE makes a message already in the queue count, even if an earlier call has
    // seen it; the second wait relies on that.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, both, 0, QS_POSTMESSAGE, MWMO_WAITALL | MWMO_INPUTAVAILABLE),
              static_cast<DWORD>(WAIT_TIMEOUT))
        << "input is there, one handle is not";
    release_from_holder();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, both, INFINITE, QS_POSTMESSAGE, MWMO_WAITALL | MWMO_INPUTAVAILABLE),
              WAIT_OBJECT_0);
    // Both releases succeed only if the wait took both mutexes.
    EXPECT_TRUE(ReleaseMutex(own));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(own);
}

} // namespace
} // namespace user32_test
