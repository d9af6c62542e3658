// Enabling, the keyboard focus and activation. Focus and the active window belong to a thread,
// as on Windows: each thread's windows keep their own.
#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <atomic>

using namespace win32::ui;

namespace {

std::atomic<HWND> foreground{nullptr};

struct FocusTarget {
    bool allowed = false;
    HWND root = nullptr;
};

// A window takes the focus when it and every parent up to its top-level window are enabled and
// not minimized, and it belongs to the calling thread.
FocusTarget focus_target(HWND hWnd)
{
    auto guard = lock_model();
    auto &model = WindowModel::instance();
    auto window = window_or_fail(hWnd);
    if (!window)
        return {};
    if (window->thread_id != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    for (auto at = window; at; at = (at->style & WS_CHILD) ? model.find(at->parent) : nullptr) {
        if (at->style & (WS_MINIMIZE | WS_DISABLED))
            return {};
        if (!(at->style & WS_CHILD))
            return {true, at->handle};
    }
    return {};
}

HWND move_focus(HWND to)
{
    auto queue = ThreadQueue::current();
    HWND from = queue->focus;
    if (from == to)
        return from;
    queue->focus = to;
    backing().window_focused(to);
    if (from)
        SendMessageA(from, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
    if (to && queue->focus == to)
        SendMessageA(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
    return from;
}

bool is_top_level_of_this_thread(HWND hWnd)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    return window && window->parent == WindowModel::instance().desktop() &&
           window->thread_id == GetCurrentThreadId();
}

BOOL enable_window(HWND hWnd, BOOL bEnable)
{
    bool was_disabled = false;
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return FALSE;
        was_disabled = window->style & WS_DISABLED;
    }
    if (was_disabled == !bEnable)
        return was_disabled;
    if (!bEnable)
        SendMessageA(hWnd, WM_CANCELMODE, 0, 0);
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return was_disabled;
        window->style = bEnable ? window->style & ~static_cast<DWORD>(WS_DISABLED) : window->style | WS_DISABLED;
    }
    // A disabled window and everything in it lose the focus.
    HWND focus = GetFocus();
    if (!bEnable && focus && (focus == hWnd || IsChild(hWnd, focus)))
        move_focus(nullptr);
    backing().window_enabled(hWnd, bEnable);
    SendMessageA(hWnd, WM_ENABLE, bEnable, 0);
    return was_disabled;
}

} // namespace

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    {
        auto guard = lock_model();
        if (!window_or_fail(hWnd))
            return FALSE;
    }
    return static_cast<BOOL>(on_window_thread(hWnd, [=] { return static_cast<LRESULT>(enable_window(hWnd, bEnable)); }));
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    return window && !(window->style & WS_DISABLED);
}

HWND WINAPI GetFocus()
{
    return ThreadQueue::current()->focus;
}

// The window's top-level window is activated first; null takes the focus from every window of
// the thread.
HWND WINAPI SetFocus(HWND hWnd)
{
    if (hWnd == nullptr)
        return move_focus(nullptr);
    FocusTarget target = focus_target(hWnd);
    if (!target.allowed)
        return nullptr;
    HWND previous = GetFocus();
    if (GetActiveWindow() != target.root)
        SetActiveWindow(target.root);
    if (!IsWindow(hWnd))
        return nullptr;
    move_focus(hWnd);
    return previous;
}

HWND WINAPI GetActiveWindow()
{
    return ThreadQueue::current()->active;
}

// The thread's active window changes with WM_ACTIVATE to both; the default procedure gives the
// newly active window the focus. The process's foreground window follows when this thread had it.
HWND WINAPI SetActiveWindow(HWND hWnd)
{
    if (hWnd && !is_top_level_of_this_thread(hWnd))
        return nullptr;
    auto queue = ThreadQueue::current();
    HWND previous = queue->active;
    if (previous == hWnd)
        return previous;
    queue->active = hWnd;
    HWND front = foreground.load();
    if (!IsWindow(front) || front == previous)
        foreground.store(hWnd);
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
    if (hWnd && queue->active == hWnd)
        SendMessageA(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    if (!hWnd)
        move_focus(nullptr);
    return previous;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    HWND root = GetAncestor(hWnd, GA_ROOT);
    if (root == nullptr)
        return FALSE;
    foreground.store(root);
    on_window_thread(root, [root] { return reinterpret_cast<LRESULT>(SetActiveWindow(root)); });
    return TRUE;
}

HWND WINAPI GetForegroundWindow()
{
    HWND front = foreground.load();
    return IsWindow(front) ? front : nullptr;
}
