// Messages between threads: posted ones wait in the queue, sent ones are served by the window's
// thread wherever it waits, and a thread waiting for its own answer still serves others.
#include "ModelFixture.h"

#include <atomic>
#include <future>
#include <thread>

namespace user32_test {
namespace {

class CrossThread : public ModelTest {};

// The UI thread sits in a nested GetMessage loop (a modal dialog's) when the worker sends; the
// worker's message is served there, on the UI thread, and the worker gets the answer.
TEST_F(CrossThread, SendFromAWorkerIsServedInsideANestedLoop)
{
    HWND window = top("owner");
    DWORD ui_thread = GetCurrentThreadId();
    DWORD served_on = 0;
    reaction() = [&](HWND hwnd, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) {
            served_on = GetCurrentThreadId();
            EXPECT_TRUE(InSendMessage());
            PostQuitMessage(0);
            return static_cast<LRESULT>(wparam * 2);
        }
        return std::nullopt;
    };
    std::promise<LRESULT> answer;
    std::thread worker;
    // The outer loop's first message opens the nested loop, as a button click opens a dialog.
    PostMessageA(window, WM_USER + 2, 0, 0);
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    ASSERT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
    worker = std::thread([&] { answer.set_value(SendMessageA(window, WM_USER + 1, 21, 0)); });
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    worker.join();
    EXPECT_EQ(answer.get_future().get(), 42);
    EXPECT_EQ(served_on, ui_thread);
    EXPECT_FALSE(InSendMessage());
}

// Each thread's window procedure sends to the other's window while the other is waiting to
// be answered: both are served inside their own waits.
TEST_F(CrossThread, TwoThreadsSendingToEachOtherAtOnceBothGetAnswers)
{
    constexpr int rounds = 200;
    std::atomic<HWND> windows[2] = {nullptr, nullptr};
    std::atomic<int> ready{0};
    std::atomic<int> answered[2] = {0, 0};
    auto side = [&](int me) {
        HWND own = CreateWindowExA(0, recorder_class, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        windows[me] = own;
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        HWND other = windows[1 - me];
        for (int i = 0; i < rounds; ++i)
            if (SendMessageA(other, WM_USER + 5, static_cast<WPARAM>(i), 0) == i + 1)
                ++answered[me];
        // Serve the other side until it is done too.
        ++ready;
        MSG message;
        while (ready.load() < 4)
            if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        DestroyWindow(own);
    };
    reaction() = [](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 5)
            return static_cast<LRESULT>(wparam + 1);
        return std::nullopt;
    };
    std::thread a(side, 0);
    std::thread b(side, 1);
    a.join();
    b.join();
    EXPECT_EQ(answered[0].load(), rounds);
    EXPECT_EQ(answered[1].load(), rounds);
}

TEST_F(CrossThread, SendTimeoutGivesUpOnABusyThreadAndReplyMessageFreesTheSender)
{
    std::atomic<HWND> window{nullptr};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> replied_early{false};
    std::thread ui([&] {
        HWND own = CreateWindowExA(0, recorder_class, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        window = own;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        DestroyWindow(own);
    });
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 7) {
            EXPECT_TRUE(ReplyMessage(99));
            EXPECT_FALSE(ReplyMessage(98)) << "one answer only";
            EXPECT_EQ(InSendMessageEx(nullptr), static_cast<DWORD>(ISMEX_SEND | ISMEX_REPLIED));
            released.wait();
            replied_early = true;
            return 0;
        }
        if (message == WM_USER + 8) {
            released.wait();
            return 1;
        }
        return std::nullopt;
    };
    while (!window.load())
        std::this_thread::yield();

    // The procedure answers at once with ReplyMessage and goes on working.
    EXPECT_EQ(SendMessageA(window, WM_USER + 7, 0, 0), 99);
    EXPECT_FALSE(replied_early.load());
    release.set_value();

    DWORD_PTR result = 5;
    // WM_USER + 8 waits for a release that has come: answered in time.
    EXPECT_TRUE(SendMessageTimeoutA(window, WM_USER + 8, 0, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 1u);

    // A thread that never looks at its queue times the sender out.
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 9)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return std::nullopt;
    };
    PostMessageA(window, WM_USER + 9, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    result = 5;
    SetLastError(0);
    EXPECT_FALSE(SendMessageTimeoutA(window, WM_USER + 10, 0, 0, SMTO_BLOCK, 50, &result));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 5u);

    PostThreadMessageA(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
    ui.join();
}

TEST_F(CrossThread, PostedMessagesArriveInOrderOnTheWindowsThread)
{
    HWND window = top();
    std::thread poster([&] {
        for (WPARAM i = 0; i < 100; ++i)
            EXPECT_TRUE(PostMessageA(window, WM_USER + 3, i, 0));
        SendNotifyMessageA(window, WM_USER + 4, 0, 0);
    });
    poster.join();
    pump();
    std::vector<WPARAM> order;
    bool notified = false;
    for (const Seen &seen : message_log().all()) {
        if (seen.message == WM_USER + 3)
            order.push_back(seen.wparam);
        // A message sent is served before those posted, and a notification is sent.
        if (seen.message == WM_USER + 4)
            notified = order.empty();
    }
    ASSERT_EQ(order.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(notified);
}

// As on Windows, a thread's windows go when the thread ends, with their last messages.
TEST_F(CrossThread, WindowsOfAThreadThatEndedAreGoneAndNoSenderHangs)
{
    HWND orphan = nullptr;
    HWND orphans_child = nullptr;
    std::thread maker([&] {
        orphan = CreateWindowExA(0, recorder_class, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        orphans_child = child(orphan, 1);
    });
    maker.join();
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_EQ(messages_of(orphans_child).back(), static_cast<UINT>(WM_NCDESTROY));
    SetLastError(0);
    EXPECT_EQ(SendMessageA(orphan, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageA(orphan, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

} // namespace
} // namespace user32_test
