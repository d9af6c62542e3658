// Timers, Sleep, GetTickCount and the last input time on a clock the test moves by hand.
#include "ModelFixture.h"

#include "win32/Clock.h"
#include "TestBacking.h"
#include "win32/user32/Backing.h"

#include <atomic>
#include <thread>

namespace user32_test {
namespace {

class OnATestClock : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        win32::set_clock(&clock);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        win32::set_clock(nullptr);
    }

    // Moves the clock from another thread while this one sits in its loop, a step at a time,
    // until the loop has ended.
    void advance_while(std::atomic<bool> &running, DWORD step)
    {
        while (running.load()) {
            clock.advance(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    win32::TestClock clock{1'000'000};
};

std::vector<DWORD> thread_timer_ticks;

void CALLBACK note_thread_timer(HWND window, UINT message, UINT_PTR, DWORD time)
{
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
    thread_timer_ticks.push_back(time);
}

// A modal loop is a GetMessage loop of its own; the window's timers keep firing inside it, at
// their own pace on the clock, and stop when killed. The clock moves a step each time the
// loop's thread has nothing left to do, so every due timer has been seen before the next step.
TEST_F(OnATestClock, TimersFireInANestedLoopAtTheirInterval)
{
    TestBacking backing;
    win32::ui::set_backing(&backing);
    std::vector<std::pair<UINT_PTR, DWORD>> fired;
    std::atomic<bool> running{true};
    DWORD start = GetTickCount();
    MSG last{};
    std::thread ui([&] {
        HWND window = CreateWindowExA(0, recorder_class, "progress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                      nullptr);
        SetTimer(window, 7, 200, nullptr);
        SetTimer(window, 8, 500, nullptr);
        reaction() = [&](HWND hwnd, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_TIMER)
                return std::nullopt;
            fired.emplace_back(wparam, GetTickCount());
            if (fired.size() == 6) {
                KillTimer(hwnd, 7);
                KillTimer(hwnd, 8);
                PostQuitMessage(3);
            }
            return 0;
        };
        while (GetMessageA(&last, nullptr, 0, 0) > 0)
            DispatchMessageA(&last);
        DestroyWindow(window);
        running = false;
        backing.stop_watching();
    });
    for (unsigned long long waits = backing.wait_for_idle(0); running.load(); waits = backing.wait_for_idle(waits))
        clock.advance(100);
    ui.join();
    win32::ui::set_backing(nullptr);

    EXPECT_EQ(last.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(last.wParam, 3u);
    std::vector<std::pair<UINT_PTR, DWORD>> expected{{7, 200}, {7, 400}, {8, 500}, {7, 600}, {7, 800}, {7, 1000}};
    for (auto &[id, when] : fired)
        when -= start;
    EXPECT_EQ(fired, expected);
}

TEST_F(OnATestClock, ThreadTimerCallsItsProcedureThroughDispatch)
{
    thread_timer_ticks.clear();
    UINT_PTR id = SetTimer(nullptr, 0, 50, note_thread_timer);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(SetTimer(nullptr, id, 80, note_thread_timer), id) << "an existing thread timer is reset";
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    clock.advance(79);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    clock.advance(1);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, id);
    DispatchMessageA(&message);
    EXPECT_EQ(thread_timer_ticks, (std::vector<DWORD>{clock.now()}));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "not due again before its interval";
    EXPECT_TRUE(KillTimer(nullptr, id));
}

// A timer that came due several times while nobody looked is one WM_TIMER.
TEST_F(OnATestClock, OverdueTimerFiresOnce)
{
    HWND window = top();
    SetTimer(window, 1, 10, nullptr);
    clock.advance(95);
    MSG message;
    int timers = 0;
    while (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE))
        ++timers;
    EXPECT_EQ(timers, 1);
}

TEST_F(OnATestClock, SleepAndTickCountRunOnTheClock)
{
    DWORD start = GetTickCount();
    EXPECT_EQ(start, 1'000'000u);
    std::atomic<bool> sleeping{true};
    DWORD woke_at = 0;
    std::thread sleeper([&] {
        Sleep(60'000);
        woke_at = GetTickCount();
        sleeping = false;
    });
    advance_while(sleeping, 1'000);
    sleeper.join();
    EXPECT_GE(woke_at - start, 60'000u);
}

TEST_F(OnATestClock, LastInputIsTheClockTimeOfTheLastInputDelivered)
{
    HWND window = top();
    LASTINPUTINFO info{sizeof info, 0};
    clock.advance(500);
    ASSERT_TRUE(win32::ui::deliver_input(window, WM_KEYDOWN, 'K', 0));
    DWORD typed_at = clock.now();
    clock.advance(700);
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_EQ(info.dwTime, typed_at);
    EXPECT_EQ(GetTickCount() - info.dwTime, 700u);
    // Posted messages are not input.
    PostMessageA(window, WM_KEYDOWN, 'L', 0);
    GetLastInputInfo(&info);
    EXPECT_EQ(info.dwTime, typed_at);
    info.cbSize = 0;
    EXPECT_FALSE(GetLastInputInfo(&info));
}

TEST_F(OnATestClock, MsgWaitEndsForInputOrAtItsTimeout)
{
    HWND window = top();
    std::atomic<bool> waiting{true};
    std::thread mover([&] { advance_while(waiting, 250); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
    waiting = false;
    mover.join();
    win32::ui::deliver_input(window, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_MOUSEBUTTON), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_KEY), static_cast<DWORD>(WAIT_TIMEOUT));
    HANDLE none = nullptr;
    SetLastError(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &none, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
} // namespace user32_test
