// Input as the backing hands it in: mouse and keyboard messages into the queue of the window's
// thread, the pointer's place, the last input time and the characters of keys.
#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/KeyState.h"
#include "win32/user32/ThreadQueue.h"

#include "win32/Clock.h"

#include <windows.h>

#include <atomic>
#include <optional>

namespace {

struct InputState {
    std::atomic<bool> any{false};
    std::atomic<DWORD> last_time{0};
    std::atomic<LONG> cursor_x{0};
    std::atomic<LONG> cursor_y{0};
};

thread_local bool shift_down = false;
thread_local bool control_down = false;

InputState &input()
{
    static InputState state;
    return state;
}

DWORD kind_of(UINT message)
{
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return QS_KEY;
    return message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
}

bool is_mouse(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

void note(HWND window, UINT message, LPARAM lParam)
{
    InputState &state = input();
    state.last_time = win32::clock().now();
    state.any = true;
    // The wheel's place is on the screen already; every other mouse message has it in the client.
    if (is_mouse(message)) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (message != WM_MOUSEWHEEL)
            ClientToScreen(window, &at);
        state.cursor_x = at.x;
        state.cursor_y = at.y;
    }
}

// The character a key types, with no layout but the US one.
std::optional<char> character_of(WPARAM key, bool shifted)
{
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(shifted ? key : key - 'A' + 'a');
    if (key >= '0' && key <= '9' && !shifted)
        return static_cast<char>(key);
    switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_ESCAPE:
    case VK_SPACE:
        return static_cast<char>(key);
    case VK_RETURN:
        return '\r';
    default:
        return std::nullopt;
    }
}

} // namespace

namespace win32::ui {

void follow_taken_key(const MSG &taken)
{
    if (taken.message != WM_KEYDOWN && taken.message != WM_KEYUP)
        return;
    if (taken.wParam == VK_SHIFT)
        shift_down = taken.message == WM_KEYDOWN;
    if (taken.wParam == VK_CONTROL)
        control_down = taken.message == WM_KEYDOWN;
}

bool shift_is_down()
{
    return shift_down;
}

bool control_is_down()
{
    return control_down;
}

BOOL deliver_input(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD error = post_to_window(window, message, wParam, lParam, kind_of(message));
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    note(window, message, lParam);
    return TRUE;
}

} // namespace win32::ui

// Before any input the last input is the first time anyone asked.
BOOL WINAPI GetLastInputInfo(PLASTINPUTINFO plii)
{
    if (plii == nullptr || plii->cbSize != sizeof(LASTINPUTINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InputState &state = input();
    bool expected = false;
    if (state.any.compare_exchange_strong(expected, true))
        state.last_time = win32::clock().now();
    plii->dwTime = state.last_time;
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    *lpPoint = {input().cursor_x, input().cursor_y};
    return TRUE;
}

// A key that types a character posts its WM_CHAR (WM_SYSCHAR with Alt) behind the key.
BOOL WINAPI TranslateMessage(const MSG *lpMsg)
{
    if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    // With Ctrl a letter types its control character, which edit controls take as Ctrl+C and kin.
    bool control_letter = win32::ui::control_is_down() && lpMsg->wParam >= 'A' && lpMsg->wParam <= 'Z';
    auto character = control_letter ? std::optional<char>(static_cast<char>(lpMsg->wParam - 'A' + 1))
                                    : character_of(lpMsg->wParam, win32::ui::shift_is_down());
    if (!character)
        return FALSE;
    MSG typed = *lpMsg;
    typed.message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    typed.wParam = static_cast<unsigned char>(*character);
    win32::ui::ThreadQueue::current()->post_first(typed, QS_KEY);
    return TRUE;
}
