// Windows of a class that writes down every message it gets, and a fixture that leaves the
// thread's queue and windows as it found them.
#pragma once

#include <windows.h>

#include "win32/user32/StationLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace user32_test {

// Records the messages that windows of one test class receive, so that tests can compare their
// order. recording_procedure logs a message, offers it to the current reaction and falls back to
// DefWindowProcA. ModelTest registers the class, starts each test with an empty log, and
// afterwards removes the reaction, the windows and the queued messages. The log is locked because
// windows may run on a thread other than the test's.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

using Order = std::vector<std::pair<HWND, UINT>>;

// A procedure's own answer to a message, or none to hand it to DefWindowProcA.
using Reaction = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class MessageLog {
public:
    void record(const Seen &seen)
    {
        std::lock_guard guard(lock_);
        seen_.push_back(seen);
    }
    // Returns a copy, so callers can walk it without the lock while more messages arrive.
    std::vector<Seen> all()
    {
        std::lock_guard guard(lock_);
        return seen_;
    }
    void clear()
    {
        std::lock_guard guard(lock_);
        seen_.clear();
    }

private:
    std::mutex lock_;
    std::vector<Seen> seen_;
};

inline MessageLog &message_log()
{
    static MessageLog log;
    return log;
}

inline Reaction &reaction()
{
    static Reaction current;
    return current;
}

inline LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Logged before it is handled, so messages sent during the handling come after it: WM_PAINT,
    // then the WM_ERASEBKGND it causes.
    message_log().record({window, message, wparam, lparam});
    if (reaction())
        if (auto answer = reaction()(window, message, wparam, lparam))
            return *answer;
    return DefWindowProcA(window, message, wparam, lparam);
}

constexpr const char *recorder_class = "KorvanaTestRecorder";

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static initializer runs once per process; registering the same class name again for
        // the next test would fail.
        static ATOM registered = [] {
            WNDCLASSA recorder{};
            recorder.lpfnWndProc = recording_procedure;
            recorder.cbWndExtra = 16;
            recorder.lpszClassName = recorder_class;
            return RegisterClassA(&recorder);
        }();
        ASSERT_NE(registered, 0);
        message_log().clear();
    }

    void TearDown() override
    {
        // Must go first: a reaction may hold references to locals of the finished test body, and
        // DestroyWindow below still sends messages through recording_procedure.
        reaction() = nullptr;
        // A test may have destroyed a window itself, or an owner may have taken its owned windows
        // along, hence the IsWindow check.
        for (HWND window : made_)
            if (IsWindow(window))
                DestroyWindow(window);
        pump();
        MSG left;
        while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE))
            ;
        message_log().clear();
    }

    HWND top(const char *title = "", DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr)
    {
        HWND window = CreateWindowExA(0, recorder_class, title, style, 10, 20, 300, 200, owner, nullptr, nullptr,
                                      nullptr);
        made_.push_back(window);
        return window;
    }

    // Not added to made_, since a child is destroyed with its parent. For a child window the menu
    // argument carries the id.
    HWND child(HWND parent, int id, DWORD style = WS_CHILD)
    {
        return CreateWindowExA(0, recorder_class, "", style, 5, 6, 50, 40, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    // Every message waiting for this thread, dispatched.
    static void pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    static std::vector<UINT> messages_of(HWND window)
    {
        std::vector<UINT> messages;
        for (const Seen &seen : message_log().all())
            if (seen.window == window)
                messages.push_back(seen.message);
        return messages;
    }

    // Keeps the log's order across all windows, which messages_of can't show as it looks at one
    // window.
    static std::vector<std::pair<HWND, UINT>> sequence(std::initializer_list<UINT> kept)
    {
        std::vector<std::pair<HWND, UINT>> order;
        for (const Seen &seen : message_log().all())
            if (std::find(kept.begin(), kept.end(), seen.message) != kept.end())
                order.emplace_back(seen.window, seen.message);
        return order;
    }

private:
    std::vector<HWND> made_;
};

} // namespace user32_test
