// Where windows are: SetWindowPos and MoveWindow, their rectangles and the mapping of points
// between them and the screen.
#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

using namespace win32::ui;

namespace {

bool same_size(const RECT &a, const RECT &b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

bool same_place(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top;
}

// What apply did, copied out so that the backing and the window procedure can be told after the
// lock is released. If found stays false, the window was gone.
struct Applied {
    bool found = false;
    bool moved = false;
    bool restacked = false;
    bool visibility_changed = false;
    bool visible = false;
    bool top_level = false;
    HWND above = nullptr;
    RECT screen{};
    UINT flags = 0;
};

// Under the lock: the change the (possibly amended) WINDOWPOS asks for.
Applied apply(Window &window, const WINDOWPOS &position)
{
    Applied applied{true};
    RECT before = window.rect;
    // Taken before anything changes, to tell later whether the client area kept its size; rect
    // below refers to the live record, while before is a copy.
    RECT client_before = client_rect_of(window);
    RECT &rect = window.rect;
    // Moving keeps the size, and the sizing step then works from the new corner. From (10, 10,
    // 110, 60), a request for place (50, 50) and size 30 by 20 gives (50, 50, 150, 100) and then
    // (50, 50, 80, 70).
    if (!(position.flags & SWP_NOMOVE))
        rect = {position.x, position.y, position.x + (rect.right - rect.left), position.y + (rect.bottom - rect.top)};
    if (!(position.flags & SWP_NOSIZE))
        rect = {rect.left, rect.top, rect.left + std::max(0, position.cx), rect.top + std::max(0, position.cy)};
    applied.flags = position.flags;
    if (!(position.flags & SWP_NOZORDER)) {
        applied.above = restack(window, position.hwndInsertAfter);
        applied.restacked = true;
    }
    bool was_visible = window.style & WS_VISIBLE;
    if (position.flags & SWP_SHOWWINDOW)
        window.style |= WS_VISIBLE;
    // Hiding is applied last, so it wins when both flags are given.
    if (position.flags & SWP_HIDEWINDOW)
        window.style &= ~static_cast<DWORD>(WS_VISIBLE);
    applied.visible = window.style & WS_VISIBLE;
    // Compares the end states, so showing a window that is already visible counts as no change.
    applied.visibility_changed = applied.visible != was_visible;
    applied.moved = !same_place(before, rect) || !same_size(before, rect);
    // A changed frame (a menu bar set or taken away) may have moved and sized the client area
    // inside a window that stayed where it was; the window hears both.
    bool frame_changed = position.flags & SWP_FRAMECHANGED;
    // The flags are rewritten to say what really happened: a request to move to the present place
    // reaches the window as SWP_NOMOVE.
    if (same_place(before, rect))
        applied.flags |= frame_changed ? SWP_NOMOVE : SWP_NOMOVE | SWP_NOCLIENTMOVE;
    if (same_size(before, rect))
        applied.flags |= SWP_NOSIZE;
    if (same_size(client_before, client_rect_of(window)) && !frame_changed)
        applied.flags |= SWP_NOCLIENTSIZE;
    applied.top_level = window.parent == WindowModel::instance().desktop();
    // The rectangle is in the parent's client coordinates, while the backing is told the place on
    // the screen.
    applied.screen = screen_rect_of(window);
    return applied;
}

// Called with the lock released. Place and stacking are reported before visibility, so a window
// being shown already has both.
void tell_backing(HWND hWnd, const Applied &applied)
{
    if (applied.moved)
        backing().window_moved(hWnd, applied.screen);
    if (applied.restacked)
        backing().window_z_ordered(hWnd, applied.above);
    if (applied.visibility_changed)
        backing().window_shown(hWnd, applied.visible);
}

BOOL set_window_pos(HWND hWnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS position{hWnd, insert_after, x, y, cx, cy, flags};
    // The procedure may alter the structure through the pointer, and apply reads the altered
    // values. The tests on flags below still use what the caller passed.
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    Applied applied;
    {
        auto guard = lock_model();
        // The window is looked up again because the message ran without the lock and its procedure
        // may have destroyed the window.
        if (auto window = window_or_fail(hWnd))
            applied = apply(*window, position);
    }
    if (!applied.found)
        return FALSE;
    tell_backing(hWnd, applied);
    position.flags = applied.flags;
    // A request that ends where it began sends no message, but one without SWP_NOZORDER counts as
    // restacked even if the order comes out the same.
    bool changed = applied.moved || applied.restacked || applied.visibility_changed || (flags & SWP_FRAMECHANGED);
    if (changed)
        SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    // A plain move does not invalidate. Because apply sets SWP_NOSIZE for an unchanged size,
    // asking for the present size does not either.
    if (applied.visible && (applied.visibility_changed || !(applied.flags & SWP_NOSIZE)) && !(flags & SWP_NOREDRAW))
        InvalidateRect(hWnd, nullptr, TRUE);
    if (applied.top_level && applied.visible && !(flags & SWP_NOACTIVATE))
        SetActiveWindow(hWnd);
    // A window that was active when hidden hands activation to its owner, or to null if it has
    // none.
    if (applied.top_level && applied.visibility_changed && !applied.visible && GetActiveWindow() == hWnd)
        SetActiveWindow(GetWindow(hWnd, GW_OWNER));
    return TRUE;
}

// Under the lock: a window's client origin on the screen; the desktop's is the screen's.
POINT origin_of(HWND handle)
{
    // Null is handled before the lookup, which would otherwise record an error for a handle that
    // here stands for the screen.
    if (handle == nullptr || handle == WindowModel::instance().desktop())
        return {0, 0};
    auto window = window_or_fail(handle);
    return window ? client_origin_on_screen(*window) : POINT{0, 0};
}

bool contains(const RECT &rect, POINT point)
{
    // The right and bottom edges lie outside, so of two windows meeting at x = 100 only the
    // right-hand one contains that column.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Under the lock: the visible window among `siblings` under the point, the topmost first.
std::shared_ptr<Window> visible_at(const std::vector<HWND> &siblings, POINT point)
{
    for (HWND handle : siblings)
        if (auto window = WindowModel::instance().find(handle);
            window && (window->style & WS_VISIBLE) && contains(screen_rect_of(*window), point))
            return window;
    return nullptr;
}

} // namespace

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    {
        // The lock is held for this check alone. set_window_pos takes it again and runs window
        // procedures, and the mutex is not recursive.
        auto guard = lock_model();
        if (!window_or_fail(hWnd))
            return FALSE;
    }
    return static_cast<BOOL>(on_window_thread(hWnd, [=] {
        return static_cast<LRESULT>(set_window_pos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags));
    }));
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // Without SWP_NOZORDER the null passed below would mean HWND_TOP and raise the window.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, flags);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window || lpRect == nullptr)
        return FALSE;
    *lpRect = screen_rect_of(*window);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window || lpRect == nullptr)
        return FALSE;
    *lpRect = client_rect_of(*window);
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    auto guard = lock_model();
    // origin_of answers (0, 0) both for the screen and for a dead window, so the last error is
    // what tells them apart. It has to be cleared first, or an older error would look like a
    // failure here.
    SetLastError(ERROR_SUCCESS);
    POINT from = origin_of(hWndFrom);
    POINT to = origin_of(hWndTo);
    if (GetLastError() != ERROR_SUCCESS)
        return 0;
    // From an origin of (104, 123) to one of (100, 100), each point shifts by (4, 23).
    LONG dx = from.x - to.x;
    LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The shift is packed as two 16-bit halves, dx low and dy high. Two equal origins also give 0,
    // so a caller tells that from failure by the last error.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    // IsWindow takes and releases the lock itself, as MapWindowPoints does below, so this function
    // must not hold it around either.
    if (hWnd == nullptr || lpPoint == nullptr || !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MapWindowPoints(hWnd, nullptr, lpPoint, 1);
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    if (hWnd == nullptr || lpPoint == nullptr || !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MapWindowPoints(nullptr, hWnd, lpPoint, 1);
    return TRUE;
}

// The deepest visible window under the point. A disabled child takes no input of its own, so
// the point belongs to its parent.
HWND WINAPI WindowFromPoint(POINT Point)
{
    auto guard = lock_model();
    auto window = visible_at(WindowModel::instance().desktop_window().children, Point);
    while (window) {
        auto child = visible_at(window->children, Point);
        // A disabled child ends the descent at its parent; siblings lying beneath that child are
        // not tried. A disabled top-level window is still returned.
        if (!child || (child->style & WS_DISABLED))
            break;
        window = child;
    }
    return window ? window->handle : nullptr;
}
