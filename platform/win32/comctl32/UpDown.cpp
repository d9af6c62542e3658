// msctls_updown32: a position moved by its arrows within a range that may run either way. The
// parent may refuse each move through UDN_DELTAPOS; a move it lets through is shown in the
// buddy with UDS_SETBUDDYINT and told by WM_VSCROLL (WM_HSCROLL for UDS_HORZ). The up (or
// right) arrow moves toward the range's maximum, whichever way the range runs.
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

using namespace win32::ui;

namespace {

// Windows' default range runs from 100 down to 0.
constexpr int default_minimum = 100;
constexpr int default_maximum = 0;

struct UpDownState {
    int minimum = default_minimum;
    int maximum = default_maximum;
    int position = 0;
    HWND buddy = nullptr;
};

std::string with_thousands(int value)
{
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return value < 0 ? "-" + grouped : grouped;
}

void show_in_buddy(HWND updown, const UpDownState &state)
{
    DWORD style = style_of(updown);
    if (!(style & UDS_SETBUDDYINT) || !IsWindow(state.buddy))
        return;
    std::string text = (style & UDS_NOTHOUSANDS) ? std::to_string(state.position) : with_thousands(state.position);
    SetWindowTextA(state.buddy, text.c_str());
}

int clamped(const UpDownState &state, long long position)
{
    return static_cast<int>(std::clamp<long long>(position, std::min(state.minimum, state.maximum),
                                                  std::max(state.minimum, state.maximum)));
}

// The buddy's text read back as the position; none when it is no number.
std::optional<int> read_buddy(HWND updown, const UpDownState &state)
{
    if (!(style_of(updown) & UDS_SETBUDDYINT) || !IsWindow(state.buddy))
        return state.position;
    char text[32] = {};
    GetWindowTextA(state.buddy, text, sizeof text);
    std::string digits;
    for (const char *c = text; *c; ++c)
        if (*c != ',')
            digits += *c;
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

LRESULT set_position(HWND updown, UpDownState &state, long long position)
{
    int previous = state.position;
    state.position = clamped(state, position);
    show_in_buddy(updown, state);
    show_changed(updown);
    return previous;
}

// The position the buddy's text gives, with whether it was a number in range.
std::pair<int, bool> current_position(HWND updown, UpDownState &state)
{
    auto read = read_buddy(updown, state);
    if (!read)
        return {state.position, false};
    state.position = clamped(state, *read);
    return {state.position, *read == state.position};
}

// One step of the arrows, `toward_maximum` or back; the parent may refuse it.
void step(HWND updown, UpDownState &state, bool toward_maximum)
{
    int position = current_position(updown, state).first;
    int direction = (state.maximum >= state.minimum) == toward_maximum ? 1 : -1;
    NMUPDOWN change{};
    change.hdr.hwndFrom = updown;
    change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(updown));
    change.hdr.code = UDN_DELTAPOS;
    change.iPos = position;
    change.iDelta = direction;
    HWND parent = GetParent(updown);
    if (SendMessageA(parent, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)) != 0 || !IsWindow(updown))
        return;
    long long wanted = static_cast<long long>(position) + change.iDelta;
    int low = std::min(state.minimum, state.maximum), high = std::max(state.minimum, state.maximum);
    if ((style_of(updown) & UDS_WRAP) && (wanted < low || wanted > high))
        wanted = wanted < low ? high : low;
    set_position(updown, state, wanted);
    UINT scroll = (style_of(updown) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, state.position), reinterpret_cast<LPARAM>(updown));
}

void end_scroll(HWND updown)
{
    UINT scroll = (style_of(updown) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(GetParent(updown), scroll, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(updown));
}

// The arrow a click lies on: the upper half of a vertical control, the right of a horizontal.
bool clicked_toward_maximum(HWND updown, LPARAM point)
{
    RECT client{};
    GetClientRect(updown, &client);
    if (style_of(updown) & UDS_HORZ)
        return GET_X_LPARAM(point) >= client.right / 2;
    return GET_Y_LPARAM(point) < client.bottom / 2;
}

// With UDS_ALIGNRIGHT or UDS_ALIGNLEFT the control takes the buddy's edge, the buddy giving up
// the width it covers.
void align_to_buddy(HWND updown, HWND buddy)
{
    DWORD style = style_of(updown);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    RECT own{}, other{};
    GetWindowRect(updown, &own);
    GetWindowRect(buddy, &other);
    HWND parent = GetParent(updown);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&other), 2);
    int width = own.right - own.left;
    int height = other.bottom - other.top;
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, other.left, other.top, other.right - other.left - width, height, TRUE);
        MoveWindow(updown, other.right - width, other.top, width, height, TRUE);
    } else {
        MoveWindow(buddy, other.left + width, other.top, other.right - other.left - width, height, TRUE);
        MoveWindow(updown, other.left, other.top, width, height, TRUE);
    }
}

LRESULT set_buddy(HWND updown, UpDownState &state, HWND buddy)
{
    HWND previous = state.buddy;
    state.buddy = buddy;
    if (IsWindow(buddy)) {
        align_to_buddy(updown, buddy);
        show_in_buddy(updown, state);
    }
    return reinterpret_cast<LRESULT>(previous);
}

// UDS_AUTOBUDDY: the window made just before the control is its buddy.
void take_auto_buddy(HWND updown, UpDownState &state)
{
    if (style_of(updown) & UDS_AUTOBUDDY)
        if (HWND before = GetWindow(updown, GW_HWNDPREV))
            set_buddy(updown, state, before);
}

LRESULT get_range32(const UpDownState &state, WPARAM minimum, LPARAM maximum)
{
    if (minimum != 0)
        *reinterpret_cast<int *>(minimum) = state.minimum;
    if (maximum != 0)
        *reinterpret_cast<int *>(maximum) = state.maximum;
    return 0;
}

LRESULT set_range(HWND updown, UpDownState &state, int minimum, int maximum)
{
    state.minimum = minimum;
    state.maximum = maximum;
    state.position = clamped(state, state.position);
    show_changed(updown);
    return 0;
}

// UDM_GETPOS: the position in the low word, nonzero in the high word when the buddy's text
// was no number in range.
LRESULT get_position16(HWND updown, UpDownState &state)
{
    auto [position, good] = current_position(updown, state);
    return MAKELONG(position, good ? 0 : 1);
}

LRESULT get_position32(HWND updown, UpDownState &state, LPARAM error)
{
    auto [position, good] = current_position(updown, state);
    if (error != 0)
        *reinterpret_cast<BOOL *>(error) = !good;
    return position;
}

LRESULT press_key(HWND updown, UpDownState &state, WPARAM key)
{
    if ((style_of(updown) & UDS_ARROWKEYS) && (key == VK_UP || key == VK_DOWN)) {
        step(updown, state, key == VK_UP);
        if (IsWindow(updown))
            end_scroll(updown);
    }
    return 0;
}

LRESULT handle(HWND updown, UpDownState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        take_auto_buddy(updown, state);
        return 0;
    case UDM_SETRANGE:
        return set_range(updown, state, static_cast<SHORT>(HIWORD(lParam)), static_cast<SHORT>(LOWORD(lParam)));
    case UDM_GETRANGE:
        return MAKELONG(state.maximum, state.minimum);
    case UDM_SETRANGE32:
        return set_range(updown, state, static_cast<int>(wParam), static_cast<int>(lParam));
    case UDM_GETRANGE32:
        return get_range32(state, wParam, lParam);
    case UDM_SETPOS:
        return static_cast<SHORT>(set_position(updown, state, static_cast<SHORT>(LOWORD(lParam))));
    case UDM_SETPOS32:
        return set_position(updown, state, static_cast<int>(lParam));
    case UDM_GETPOS:
        return get_position16(updown, state);
    case UDM_GETPOS32:
        return get_position32(updown, state, lParam);
    case UDM_SETBUDDY:
        return set_buddy(updown, state, reinterpret_cast<HWND>(wParam));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(state.buddy);
    case WM_LBUTTONDOWN:
        step(updown, state, clicked_toward_maximum(updown, lParam));
        return 0;
    case WM_LBUTTONUP:
        end_scroll(updown);
        return 0;
    case WM_KEYDOWN:
        return press_key(updown, state, wParam);
    default:
        return DefWindowProcA(updown, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass updown_class{UPDOWN_CLASSA, CS_HREDRAW | CS_VREDRAW, control_procedure<UpDownState, handle>};

} // namespace win32::ui
