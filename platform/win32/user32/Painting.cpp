#include "win32/user32/Painting.h"

#include "win32/user32/Delivery.h"
#include "win32/user32/WindowModel.h"

#include <algorithm>

namespace win32::ui {
namespace {

bool is_empty(const RECT &rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT united(const RECT &a, const RECT &b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT intersected(const RECT &a, const RECT &b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Under the lock: the update region grows by `rect` (null: the whole client area).
std::optional<RECT> invalidate(Window &window, const RECT *rect, bool erase)
{
    RECT client = client_rect_of(window);
    RECT added = rect ? intersected(*rect, client) : client;
    if (is_empty(added))
        return std::nullopt;
    window.update = window.needs_paint ? united(window.update, added) : added;
    window.needs_paint = true;
    window.needs_erase = window.needs_erase || erase;
    return added;
}

// A rectangle validated off the update region leaves what lies outside it; the region is kept
// as one rectangle, so only a cut across a whole side shrinks it.
void validate(Window &window, const RECT *rect)
{
    if (!window.needs_paint)
        return;
    if (rect == nullptr) {
        window.needs_paint = false;
        window.needs_erase = false;
        return;
    }
    RECT &update = window.update;
    RECT covered = intersected(update, *rect);
    if (is_empty(covered))
        return;
    bool full_width = covered.left == update.left && covered.right == update.right;
    bool full_height = covered.top == update.top && covered.bottom == update.bottom;
    if (full_width && full_height)
        window.needs_paint = window.needs_erase = false;
    else if (full_width && covered.top == update.top)
        update.top = covered.bottom;
    else if (full_width && covered.bottom == update.bottom)
        update.bottom = covered.top;
    else if (full_height && covered.left == update.left)
        update.left = covered.right;
    else if (full_height && covered.right == update.right)
        update.right = covered.left;
}

std::shared_ptr<Window> first_to_paint(DWORD thread_id, const MessageFilter *filter)
{
    std::shared_ptr<Window> first;
    for (auto &window : WindowModel::instance().windows_of_thread(thread_id)) {
        if (window->life != Life::alive || !window->needs_paint || !shown_with_parents(*window))
            continue;
        MSG paint{};
        paint.hwnd = window->handle;
        paint.message = WM_PAINT;
        if (filter && !filter->takes(paint))
            continue;
        if (!first || reinterpret_cast<std::uintptr_t>(window->handle) < reinterpret_cast<std::uintptr_t>(first->handle))
            first = window;
    }
    return first;
}

// WM_ERASEBKGND for a window whose update region asked for it; whether the window erased.
bool erase_background(HWND handle, HDC dc)
{
    return send(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)) != 0;
}

// The window may have gone or been painted meanwhile.
bool still_needs_paint(HWND handle)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(handle);
    return window && window->needs_paint && shown_with_parents(*window);
}

} // namespace

std::optional<MSG> paint_message_for(DWORD thread_id, const MessageFilter &filter)
{
    auto guard = lock_model();
    auto window = first_to_paint(thread_id, &filter);
    if (!window)
        return std::nullopt;
    MSG paint{};
    paint.hwnd = window->handle;
    paint.message = WM_PAINT;
    paint.time = GetTickCount();
    return paint;
}

bool thread_needs_paint(DWORD thread_id)
{
    auto guard = lock_model();
    return first_to_paint(thread_id, nullptr) != nullptr;
}

} // namespace win32::ui

using namespace win32::ui;

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
    std::vector<std::pair<HWND, RECT>> requests;
    std::vector<DWORD> threads;
    {
        auto guard = lock_model();
        auto &model = WindowModel::instance();
        std::vector<std::shared_ptr<Window>> windows;
        if (hWnd == nullptr) {
            for (HWND top : model.desktop_window().children)
                windows.push_back(model.find(top));
        } else if (auto window = window_or_fail(hWnd)) {
            windows.push_back(window);
        } else {
            return FALSE;
        }
        for (auto &window : windows) {
            if (auto added = invalidate(*window, hWnd ? lpRect : nullptr, bErase)) {
                requests.emplace_back(window->handle, *added);
                threads.push_back(window->thread_id);
            }
        }
    }
    for (auto &[window, rect] : requests)
        backing().repaint_requested(window, rect);
    // A thread waiting in GetMessageA looks again: it has a WM_PAINT to make.
    for (DWORD thread : threads)
        if (auto queue = ThreadQueue::of_thread(thread))
            queue->wake();
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return FALSE;
    validate(*window, lpRect);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    bool erase = false;
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return FALSE;
        if (lpRect)
            *lpRect = window->needs_paint ? window->update : RECT{};
        if (!window->needs_paint)
            return FALSE;
        erase = bErase && window->needs_erase;
    }
    if (erase) {
        RECT client{};
        GetClientRect(hWnd, &client);
        HDC dc = backing().begin_paint(hWnd, client);
        if (erase_background(hWnd, dc)) {
            auto guard = lock_model();
            if (auto window = WindowModel::instance().find(hWnd))
                window->needs_erase = false;
        }
        backing().end_paint(hWnd, dc);
    }
    return TRUE;
}

// A shown window is put on the screen first, so that what it paints stays there even while its
// thread then blocks (a splash before a Sleep): the window system's own first paint may already
// have painted it through the model, and then nothing is left to paint here.
BOOL WINAPI UpdateWindow(HWND hWnd)
{
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return FALSE;
        if (!shown_with_parents(*window))
            return TRUE;
    }
    backing().put_on_screen(hWnd);
    if (still_needs_paint(hWnd))
        send(hWnd, WM_PAINT);
    return TRUE;
}

// The update region is taken whole: what the window paints now is all that was asked of it, and
// WM_PAINT stops coming until something is invalidated again. A background the window did not
// erase in WM_ERASEBKGND is left to it (fErase).
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (lpPaint == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *lpPaint = {};
    bool erase = false;
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return nullptr;
        lpPaint->rcPaint = window->needs_paint ? window->update : RECT{};
        erase = window->needs_paint && window->needs_erase;
        validate(*window, nullptr);
    }
    lpPaint->hdc = backing().begin_paint(hWnd, lpPaint->rcPaint);
    lpPaint->fErase = erase && !erase_background(hWnd, lpPaint->hdc);
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint)
{
    if (lpPaint == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        auto guard = lock_model();
        if (!window_or_fail(hWnd))
            return FALSE;
    }
    backing().end_paint(hWnd, lpPaint->hdc);
    return TRUE;
}
