#include "ui/driver/Driver.h"

#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/Dialogs.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowSnapshot.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ui::driver {
namespace {

// How often a wait for a window to appear looks again, in real time.
constexpr auto window_poll = std::chrono::milliseconds(5);

// How often a wait for the program looks whether the window is still there, in real ms.
constexpr DWORD gone_check_interval = 20;

bool matches(const win32::ui::TopLevelWindow &window, const WindowQuery &query)
{
    if (query.title && window.title != *query.title)
        return false;
    if (query.class_name && window.class_name != *query.class_name)
        return false;
    return !query.template_id || win32::ui::dialog_template_id(window.window) == *query.template_id;
}

HWND find_now(const WindowQuery &query)
{
    win32::ui::WindowDelivery *delivery = win32::ui::window_delivery();
    if (!delivery)
        return nullptr;
    for (const win32::ui::TopLevelWindow &window : delivery->top_level_windows())
        if (matches(window, query))
            return window.window;
    return nullptr;
}

void add_descendants(HWND parent, std::vector<HWND> &found)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(child);
        add_descendants(child, found);
    }
}

std::vector<HWND> descendants(HWND window)
{
    std::vector<HWND> found;
    add_descendants(window, found);
    return found;
}

} // namespace

HWND Driver::window(const WindowQuery &query) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_);
    for (;;) {
        if (HWND found = find_now(query))
            return found;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(window_poll);
    }
}

HWND Driver::control(HWND window, int id) const
{
    for (HWND child : descendants(window))
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

HWND Driver::focus(HWND window) const
{
    return reinterpret_cast<HWND>(
        win32::ui::on_window_thread(window, [] { return reinterpret_cast<LRESULT>(GetFocus()); }));
}

ControlState Driver::state(HWND control) const
{
    ControlState read = read_control(control);
    read.focused = focus(control) == control;
    return read;
}

std::vector<ControlState> Driver::controls(HWND window) const
{
    HWND focused = focus(window);
    std::vector<ControlState> all;
    for (HWND child : descendants(window)) {
        all.push_back(read_control(child));
        all.back().focused = child == focused;
    }
    return all;
}

bool Driver::settle(HWND window) const
{
    return settle_on(GetWindowThreadProcessId(window, nullptr), window);
}

// An act that ended its window is done too: the thread that had it may have left its loop for
// good, so it would never be seen waiting again.
bool Driver::settle_on(DWORD thread, HWND window) const
{
    auto queue = thread ? win32::ui::ThreadQueue::of_thread(thread) : nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_);
    for (;;) {
        if (!IsWindow(window))
            return true;
        if (!queue)
            return false;
        if (queue->wait_until_idle(gone_check_interval))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

// Input for a window, and the wait for its thread to handle it.
bool Driver::deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return win32::ui::deliver_input(window, message, wParam, lParam) != FALSE && settle_on(thread, window);
}

void Driver::answer_boxes(std::vector<int> answers) const
{
    win32::ui::MessageSink::instance().script_answers(std::move(answers));
}

std::vector<win32::ui::ShownMessage> Driver::boxes() const
{
    return win32::ui::MessageSink::instance().shown();
}

bool Driver::run_time(win32::TestClock &clock, HWND window, DWORD milliseconds, DWORD step) const
{
    for (DWORD passed = 0; passed < milliseconds;) {
        DWORD now = std::min(step, milliseconds - passed);
        clock.advance(now);
        passed += now;
        if (!settle(window))
            return false;
    }
    return true;
}

bool Driver::snapshot(HWND window, const std::string &path) const
{
    return settle(window) &&
           win32::ui::on_window_thread(window, [&] { return win32::ui::write_snapshot(window, path) ? 1 : 0; }) != 0;
}

} // namespace ui::driver
