// What a window does with a message its own procedure hands on.
#include "win32/user32/BackgroundFill.h"
#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBar.h"
#include "win32/user32/StationReports.h"
#include "win32/user32/SystemCommands.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

using namespace win32::ui;

namespace {

// The model is changed under the lock, and the backing and the report are called after it is
// released. A null text sets an empty title.
LRESULT set_text(HWND hWnd, LPCSTR text)
{
    std::string title = text ? text : "";
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return FALSE;
        window->text = title;
        // A window in WM_NCCREATE has no peer yet: it is made with this title.
        if (window->life == Life::creating)
            return TRUE;
    }
    backing().window_retitled(hWnd, title);
    report_changed(hWnd);
    return TRUE;
}

// The length copied, the buffer always terminated; nothing for a buffer of no room.
LRESULT get_text(HWND hWnd, WPARAM room, LPSTR buffer)
{
    if (room == 0 || buffer == nullptr)
        return 0;
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    if (!window)
        return 0;
    // The room includes the terminator: "Window" into a room of 5 copies "Wind" and returns 4.
    std::size_t length = std::min<std::size_t>(window->text.size(), room - 1);
    std::memcpy(buffer, window->text.data(), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

LRESULT text_length(HWND hWnd)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

// The BeginPaint and EndPaint pair draws nothing but validates the update region; without it
// WM_PAINT would keep coming.
LRESULT paint(HWND hWnd)
{
    PAINTSTRUCT ps;
    if (BeginPaint(hWnd, &ps))
        EndPaint(hWnd, &ps);
    return 0;
}

// The class's brush erases; a class without one leaves the background to WM_PAINT.
LRESULT erase_background(HWND hWnd, HDC dc)
{
    // The brush handle is copied out so that the lock is free again before the window is measured
    // and filled.
    HBRUSH brush = nullptr;
    {
        auto guard = lock_model();
        auto window = WindowModel::instance().find(hWnd);
        if (!window || window->window_class->background == nullptr)
            return FALSE;
        brush = window->window_class->background;
    }
    RECT client{};
    GetClientRect(hWnd, &client);
    fill_with_brush(dc, client, brush);
    return TRUE;
}

// WM_MOVE and WM_SIZE are born here, so a window procedure that keeps WM_WINDOWPOSCHANGED to
// itself receives neither from this path. The move is sent before the size.
LRESULT moved_or_sized(HWND hWnd, const WINDOWPOS *position)
{
    if (position == nullptr)
        return 0;
    RECT client{};
    GetClientRect(hWnd, &client);
    if (!(position->flags & SWP_NOCLIENTMOVE)) {
        POINT origin{0, 0};
        ClientToScreen(hWnd, &origin);
        // A child's position is told in its parent's client coordinates, a top-level window's in
        // screen coordinates. A child client area at screen (130, 90), in a parent whose client
        // area starts at (100, 50), reports (30, 40).
        if (HWND parent = (GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr)
            ScreenToClient(parent, &origin);
        SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!(position->flags & SWP_NOCLIENTSIZE)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hWnd, GWL_STYLE));
        // Minimized is tested first: a window minimized from the maximized state can carry both
        // styles and must report SIZE_MINIMIZED.
        WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageA(hWnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
    }
    return 0;
}

} // namespace

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Menus and system commands get the first look; an empty answer means the message is not
    // theirs and goes on to the switch.
    if (auto answered = default_menu_handling(hWnd, Msg, wParam, lParam))
        return *answered;
    if (auto answered = default_system_command(hWnd, Msg, wParam, lParam))
        return *answered;
    switch (Msg) {
    case WM_NCCREATE: {
        const auto *create = reinterpret_cast<const CREATESTRUCTA *>(lParam);
        // Without a name the text stays as it was. The TRUE below lets creation continue; FALSE
        // would abort it.
        if (create && create->lpszName)
            set_text(hWnd, create->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        return set_text(hWnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
        return get_text(hWnd, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return text_length(hWnd);
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
        return paint(hWnd);
    case WM_ERASEBKGND:
        return erase_background(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_WINDOWPOSCHANGED:
        return moved_or_sized(hWnd, reinterpret_cast<const WINDOWPOS *>(lParam));
    case WM_ACTIVATE:
        // Activation brings the keyboard focus along, except to a minimized window.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd))
            SetFocus(hWnd);
        return 0;
    default:
        return 0;
    }
}
