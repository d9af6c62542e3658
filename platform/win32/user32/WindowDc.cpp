// GetDC, GetWindowDC and ReleaseDC. A window's device context is the backing's paint surface
// for the whole client area, the one BeginPaint also draws on: outside WM_PAINT the Qt backing
// draws it into an image of the client area and shows that image once the context is released.
// A window context draws with the window's top left corner as its origin, over the same surface,
// so what lies in the frame outside the client area is cut off. The screen's context (no window)
// is a memory context to measure with.
#include "win32/user32/Backing.h"

#include <windows.h>

#include <mutex>
#include <unordered_map>

using namespace win32::ui;

namespace {

// The contexts handed out and not yet released, with their windows (null for the screen's).
struct HandedOut {
    std::mutex lock;
    std::unordered_map<HDC, HWND> windows; // guarded by lock
};

HandedOut &handed_out()
{
    static HandedOut instance;
    return instance;
}

HDC hand_out(HWND window, HDC dc)
{
    if (dc) {
        std::lock_guard guard(handed_out().lock);
        handed_out().windows[dc] = window;
    }
    return dc;
}

HDC client_surface(HWND window)
{
    RECT client{};
    if (!GetClientRect(window, &client))
        return nullptr;
    return backing().begin_paint(window, client);
}

} // namespace

HDC WINAPI GetDC(HWND hWnd)
{
    if (hWnd == nullptr)
        return hand_out(nullptr, CreateCompatibleDC(nullptr));
    return hand_out(hWnd, client_surface(hWnd));
}

HDC WINAPI GetWindowDC(HWND hWnd)
{
    if (hWnd == nullptr)
        return GetDC(nullptr);
    HDC dc = client_surface(hWnd);
    if (!dc)
        return nullptr;
    RECT frame{};
    GetWindowRect(hWnd, &frame);
    POINT client_origin{0, 0};
    MapWindowPoints(hWnd, nullptr, &client_origin, 1);
    SetViewportOrgEx(dc, frame.left - client_origin.x, frame.top - client_origin.y, nullptr);
    return hand_out(hWnd, dc);
}

// 1 when the context was the window's and is let go, 0 for one GetDC never gave for it.
int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    {
        std::lock_guard guard(handed_out().lock);
        auto at = handed_out().windows.find(hDC);
        if (at == handed_out().windows.end() || at->second != hWnd)
            return 0;
        handed_out().windows.erase(at);
    }
    if (hWnd == nullptr)
        DeleteDC(hDC);
    else
        backing().end_paint(hWnd, hDC);
    return 1;
}
