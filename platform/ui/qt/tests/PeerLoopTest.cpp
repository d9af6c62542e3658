// The UI thread's waits run Qt: posts from workers wake it, and painting goes on in nested loops.
#include "BackedWindowFixture.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace ui_qt_test {
namespace {

using namespace std::chrono_literals;

constexpr UINT worker_post = WM_USER + 7;
constexpr UINT end_nested_loop = WM_USER + 8;

class PeerLoop : public BackedWindowTest {};

TEST_F(PeerLoop, WorkerPostsWakeGetMessageWaitingInQt)
{
    HWND window = top();
    pump();
    constexpr int posts = 20;
    std::thread worker([window] {
        for (int i = 0; i < posts; ++i) {
            std::this_thread::sleep_for(2ms);
            PostMessageA(window, worker_post, static_cast<WPARAM>(i), 0);
        }
    });
    int taken = 0;
    MSG message;
    while (taken < posts && GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == worker_post) {
            EXPECT_EQ(message.wParam, static_cast<WPARAM>(taken));
            ++taken;
        }
        DispatchMessageA(&message);
    }
    worker.join();
    EXPECT_EQ(taken, posts);
}

// A modal loop of the window's own, run from inside a message as DoModal does, still paints
// what a worker invalidates, and ends on the worker's post.
TEST_F(PeerLoop, NestedGetMessageLoopKeepsPainting)
{
    std::atomic<int> paints{0};
    bool looping = false;
    reaction() = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            ++paints;
            return 0;
        }
        if (message == end_nested_loop)
            looping = false;
        if (message == WM_LBUTTONUP) {
            looping = true;
            MSG nested;
            while (looping && GetMessageA(&nested, nullptr, 0, 0) > 0)
                DispatchMessageA(&nested);
            return 0;
        }
        return std::nullopt;
    };
    HWND window = top();
    pump();
    int before = paints;
    std::thread worker([window, &paints, before] {
        for (int round = 0; round < 3; ++round) {
            int seen = paints;
            InvalidateRect(window, nullptr, TRUE);
            for (auto until = std::chrono::steady_clock::now() + 5s;
                 paints == seen && std::chrono::steady_clock::now() < until;)
                std::this_thread::sleep_for(1ms);
        }
        EXPECT_GE(paints - before, 3);
        PostMessageA(window, end_nested_loop, 0, 0);
    });
    QTest::mouseClick(&peer(window), Qt::LeftButton, {}, {5, 5});
    pump(); // the click's button-up runs the nested loop until the worker ends it
    worker.join();
    EXPECT_FALSE(looping);
    EXPECT_GE(paints - before, 3);
}

TEST_F(PeerLoop, WaitWithALimitReturnsWhenItEnds)
{
    HWND window = top();
    pump();
    constexpr UINT_PTR timer_id = 3;
    SetTimer(window, timer_id, 20, nullptr);
    auto started = std::chrono::steady_clock::now();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER)
        DispatchMessageA(&message);
    KillTimer(window, timer_id);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

} // namespace
} // namespace ui_qt_test
