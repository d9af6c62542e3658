// ShowWindow and the states it leaves a window in: shown or hidden, minimized, maximized or
// restored. A window of another process is shown through the window station.
#include "win32/user32/Delivery.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/StationReports.h"
#include "win32/user32/SystemMetrics.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

using namespace win32::ui;

namespace {

// Where Windows parks a minimized top-level window, off every screen, and its size there.
constexpr LONG minimized_place = -32000;
constexpr LONG minimized_width = 160;
constexpr LONG minimized_height = 24;

enum class Shape { unchanged, minimized, maximized, restored };

struct Command {
    bool show;
    bool activate;
    Shape shape;
};

// A value not listed, like the three named at the default, shows, activates and restores the
// window.
Command command_of(int command)
{
    switch (command) {
    case SW_HIDE:
        return {false, false, Shape::unchanged};
    case SW_SHOWMINIMIZED:
        return {true, true, Shape::minimized};
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return {true, false, Shape::minimized};
    case SW_SHOWMAXIMIZED:
        return {true, true, Shape::maximized};
    case SW_SHOWNOACTIVATE:
        return {true, false, Shape::restored};
    case SW_SHOWNA:
        return {true, false, Shape::unchanged};
    case SW_SHOW:
        return {true, true, Shape::unchanged};
    default: // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
        return {true, true, Shape::restored};
    }
}

// Under the lock: the style and rectangle the shape asks for; false when it is the one the
// window has.
bool reshape(Window &window, Shape shape, RECT &rect)
{
    DWORD state = window.style & (WS_MINIMIZE | WS_MAXIMIZE);
    DWORD wanted = shape == Shape::minimized ? WS_MINIMIZE : shape == Shape::maximized ? WS_MAXIMIZE : 0;
    if (shape == Shape::unchanged || state == wanted)
        return false;
    // Only a window in neither state saves its rectangle. One at (100,100)-(500,400) that is
    // maximized, then minimized, then restored returns there, since the second step finds
    // WS_MAXIMIZE set and does not overwrite the saved place.
    if (state == 0)
        window.restored = window.rect;
    // The style changes here, while the rectangle is only handed back; the caller must still move
    // the window with it.
    window.style = (window.style & ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE)) | wanted;
    // The parked rectangle comes to (-32000,-32000)-(-31840,-31976).
    if (shape == Shape::minimized)
        rect = {minimized_place, minimized_place, minimized_place + minimized_width, minimized_place + minimized_height};
    else if (shape == Shape::maximized)
        rect = window.parent == WindowModel::instance().desktop()
                   ? RECT{0, 0, screen_width, screen_height}
                   : client_rect_of(*WindowModel::instance().find(window.parent));
    else
        rect = window.restored;
    return true;
}

// Must run on the window's own thread, where ShowWindow sends it. The state is read under the lock
// and the lock released before any message goes out, as a window procedure may call back into the
// model.
BOOL show_window(HWND hWnd, int nCmdShow)
{
    Command command = command_of(nCmdShow);
    bool was_visible = false;
    bool reshaped = false;
    bool top_level = false;
    RECT rect{};
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return FALSE;
        was_visible = window->style & WS_VISIBLE;
        reshaped = reshape(*window, command.shape, rect);
        top_level = window->parent == WindowModel::instance().desktop();
    }
    // Hiding a hidden window sends nothing and moves nothing. Showing a visible one goes on, since
    // it may still change shape or be activated.
    if (!command.show && !was_visible)
        return FALSE;
    if (command.show != was_visible)
        SendMessageA(hWnd, WM_SHOWWINDOW, command.show, 0);
    UINT flags = command.show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    // Without a new shape rect is still all zeros; these flags keep SetWindowPos from moving the
    // window to the corner with no size.
    if (!reshaped)
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    // Only a top-level window shown with activation rises to HWND_TOP. Children, hides and the
    // no-activate commands keep their place in the order.
    if (!command.activate || !top_level)
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    SetWindowPos(hWnd, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
    if (command.show != was_visible)
        report_changed(hWnd);
    // The answer is the visibility before the call, not success: showing a hidden window returns
    // FALSE.
    return was_visible;
}

} // namespace

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    if (is_foreign(hWnd)) {
        StationLink *link = station_link();
        BOOL was_visible = FALSE;
        // With no link the other process cannot be reached, and the handle counts as invalid.
        // FALSE alone does not tell a failure from a window that was hidden; the last error is set
        // only on failure.
        DWORD error = link ? link->show_remote(hWnd, nCmdShow, was_visible) : ERROR_INVALID_WINDOW_HANDLE;
        if (error != ERROR_SUCCESS)
            SetLastError(error);
        return was_visible;
    }
    {
        auto guard = lock_model();
        if (!window_or_fail(hWnd))
            return FALSE;
    }
    // The lambda copies the handle and command, and its LRESULT carries the earlier visibility
    // back to the calling thread.
    return static_cast<BOOL>(on_window_thread(hWnd, [=] { return static_cast<LRESULT>(show_window(hWnd, nCmdShow)); }));
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    return window && shown_with_parents(*window);
}

BOOL WINAPI IsIconic(HWND hWnd)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    return window && (window->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND hWnd)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    return window && (window->style & WS_MAXIMIZE);
}
