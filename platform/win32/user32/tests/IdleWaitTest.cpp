// A thread is idle once it waits for its next message with nothing left to take: what a driver
// waits for after handing it input, so a test reads the state the input left and never a state
// before it.
#include "ModelFixture.h"

#include "win32/Clock.h"
#include "win32/user32/ThreadQueue.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace user32_test {
namespace {

constexpr UINT slow_message = WM_USER + 21;
constexpr UINT_PTR tick_timer = 4;

class IdleWait : public ModelTest {
protected:
    // A window on a thread of its own running GetMessageA until WM_QUIT, with a timer of that
    // period when one is asked for; the thread's queue once it is up.
    std::shared_ptr<win32::ui::ThreadQueue> start(UINT timer_period = 0)
    {
        std::promise<HWND> made;
        loop_ = std::thread([&] {
            HWND window = CreateWindowExA(0, recorder_class, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                          nullptr);
            if (timer_period)
                SetTimer(window, tick_timer, timer_period, nullptr);
            made.set_value(window);
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0)
                DispatchMessageA(&message);
            DestroyWindow(window);
        });
        window_ = made.get_future().get();
        return win32::ui::ThreadQueue::of_thread(GetWindowThreadProcessId(window_, nullptr));
    }

    void TearDown() override
    {
        if (loop_.joinable()) {
            PostThreadMessageA(GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 0, 0);
            loop_.join();
        }
        win32::set_clock(nullptr);
        ModelTest::TearDown();
    }

    int handled(UINT message)
    {
        int count = 0;
        for (const Seen &seen : message_log().all())
            count += seen.window == window_ && seen.message == message ? 1 : 0;
        return count;
    }

    // Outlives the loop's thread, which reads it until it ends.
    win32::TestClock clock_;
    HWND window_ = nullptr;
    std::thread loop_;
};

TEST_F(IdleWait, AThreadIsIdleOnlyAfterHandlingWhatWasPostedToIt)
{
    std::atomic<bool> slow{true};
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == slow_message && slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::nullopt;
    };
    auto queue = start();
    ASSERT_NE(queue, nullptr);
    ASSERT_TRUE(queue->wait_until_idle(2000));
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(PostMessageA(window_, slow_message, 0, 0));
        ASSERT_TRUE(queue->wait_until_idle(2000));
        EXPECT_EQ(handled(slow_message), round) << "idle before the message was handled";
    }
    // Still busy with a long message, the thread is not idle within a shorter wait.
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == slow_message)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return std::nullopt;
    };
    ASSERT_TRUE(PostMessageA(window_, slow_message, 0, 0));
    EXPECT_FALSE(queue->wait_until_idle(30));
    EXPECT_TRUE(queue->wait_until_idle(2000));
}

TEST_F(IdleWait, ATestClocksAdvanceEndsIdlenessUntilTheTimerItMadeDueIsHandled)
{
    win32::set_clock(&clock_);
    auto queue = start(100);
    ASSERT_NE(queue, nullptr);
    ASSERT_TRUE(queue->wait_until_idle(2000));
    for (int tick = 1; tick <= 3; ++tick) {
        clock_.advance(100);
        ASSERT_TRUE(queue->wait_until_idle(2000));
        EXPECT_EQ(handled(WM_TIMER), tick);
    }
    clock_.advance(50);
    ASSERT_TRUE(queue->wait_until_idle(2000));
    EXPECT_EQ(handled(WM_TIMER), 3) << "a timer not yet due fired";
}

} // namespace
} // namespace user32_test
