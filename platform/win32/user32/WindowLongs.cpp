// The window longs: styles, id, user data, the procedure (subclassing) and the class's extra
// bytes of each window.
#include "win32/user32/Backing.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <cstring>
#include <optional>

using namespace win32::ui;

namespace {

// Under the lock: the field an index names, or null for an index the window has not.
LONG_PTR *field_of(Window &window, int index)
{
    // Only fields that are themselves LONG_PTR can be handed out by address; exchange converts the
    // others, each with its own cast.
    switch (index) {
    case GWLP_ID:
        return &window.id;
    case GWLP_USERDATA:
        return &window.user_data;
    default:
        return nullptr;
    }
}

bool reads_extra(const Window &window, int index, std::size_t size)
{
    // The sign is tested first, since a negative index would turn into a huge size_t. With 8 extra
    // bytes, index 4 and size 4 just fit (8 <= 8), while index 4 and size 8 would reach 12 and are
    // refused.
    return index >= 0 && static_cast<std::size_t>(index) + size <= window.extra.size();
}

// What exchange did. With done false nothing was changed, and set_long reports an invalid index.
struct Change {
    LONG_PTR previous = 0;
    bool done = false;
};

// Under the lock.
Change exchange(Window &window, int index, LONG_PTR value, std::size_t size)
{
    Change change{0, true};
    if (index >= 0) {
        if (!reads_extra(window, index, size))
            return {};
        // memcpy serves because a byte index need not be aligned for a LONG_PTR. For a 4-byte
        // access only the low half of previous is filled, and the cast in SetWindowLongA gives the
        // LONG its sign back; the window's bytes beyond the 4 stay as they were.
        std::memcpy(&change.previous, window.extra.data() + index, size);
        std::memcpy(window.extra.data() + index, &value, size);
        return change;
    }
    switch (index) {
    case GWL_STYLE:
        change.previous = static_cast<LONG_PTR>(window.style);
        // The cast drops any sign extension: WS_POPUP (0x80000000) arrives from SetWindowLongA as
        // a negative value and is stored as the same 32 bits. The backing is not told here but by
        // set_long, after the lock is released.
        window.style = static_cast<DWORD>(value);
        return change;
    case GWL_EXSTYLE:
        change.previous = static_cast<LONG_PTR>(window.ex_style);
        window.ex_style = static_cast<DWORD>(value);
        return change;
    case GWLP_WNDPROC:
        change.previous = reinterpret_cast<LONG_PTR>(window.procedure);
        // Changes this window alone; its class keeps the procedure that later windows start with.
        window.procedure = reinterpret_cast<WNDPROC>(value);
        return change;
    case GWLP_HINSTANCE:
        change.previous = reinterpret_cast<LONG_PTR>(window.instance);
        window.instance = reinterpret_cast<HINSTANCE>(value);
        return change;
    default:
        if (LONG_PTR *field = field_of(window, index)) {
            change.previous = *field;
            *field = value;
            return change;
        }
        return {};
    }
}

// Under the lock.
std::optional<LONG_PTR> read(const Window &window, int index, std::size_t size)
{
    if (index >= 0) {
        if (!reads_extra(window, index, size))
            return std::nullopt;
        LONG_PTR value = 0;
        std::memcpy(&value, window.extra.data() + index, size);
        return value;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window.style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window.ex_style);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window.procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window.instance);
    case GWLP_HWNDPARENT:
        // A top-level window's parent field holds the desktop, so its owner is given instead, null
        // if it has none.
        return reinterpret_cast<LONG_PTR>((window.style & WS_CHILD) ? window.parent : window.owner);
    case GWLP_ID:
        return window.id;
    case GWLP_USERDATA:
        return window.user_data;
    default:
        return std::nullopt;
    }
}

// A result of 0 can be a stored value or a failure. The last error is set only on failure and not
// cleared on success, so a caller who needs the difference must clear it first.
LONG_PTR get_long(HWND hWnd, int index, std::size_t size)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return 0;
    auto value = read(*window, index, size);
    if (!value) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return *value;
}

// A value set is told apart from a previous value of 0 by the last error, cleared first.
LONG_PTR set_long(HWND hWnd, int index, LONG_PTR value, std::size_t size)
{
    DWORD style_before = 0;
    DWORD style_after = 0;
    Change change;
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return 0;
        // The style is noted on both sides of the exchange, whatever the index; for an index other
        // than GWL_STYLE the two are equal and the backing hears nothing.
        style_before = window->style;
        change = exchange(*window, index, value, size);
        style_after = window->style;
    }
    if (!change.done) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    // The XOR leaves just the bits that changed. Going from WS_VISIBLE to WS_VISIBLE | WS_DISABLED
    // leaves WS_DISABLED, so the backing is told only that the window is no longer enabled. These
    // calls come after the lock's scope has ended.
    if ((style_before ^ style_after) & WS_DISABLED)
        backing().window_enabled(hWnd, !(style_after & WS_DISABLED));
    if ((style_before ^ style_after) & WS_VISIBLE)
        backing().window_shown(hWnd, style_after & WS_VISIBLE);
    return change.previous;
}

} // namespace

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    return get_long(hWnd, nIndex, sizeof(LONG_PTR));
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return set_long(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
{
    // The size limits only how many extra bytes are read. A named field is read whole and then cut
    // to a LONG by the cast.
    return static_cast<LONG>(get_long(hWnd, nIndex, sizeof(LONG)));
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(set_long(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

// A subclass procedure hands on what it does not handle through the procedure it replaced.
LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (lpPrevWndFunc == nullptr)
        return 0;
    // A plain call on the caller's thread, which works because GWLP_WNDPROC hands out the
    // procedure pointer itself.
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
