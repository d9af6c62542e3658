// Clicks and choices, where a person's pointer would land them.
#include "ui/driver/Driver.h"

#include "win32/user32/Delivery.h"
#include "win32/user32/controls/ComboBox.h"

#include <strings.h>

#include <cstdlib>
#include <string>

namespace ui::driver {
namespace {

// CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST share the low two bits.
constexpr LONG combo_kind_mask = 0x3;

LPARAM point_param(POINT at)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x)), static_cast<WORD>(static_cast<SHORT>(at.y)));
}

POINT centre_of(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

// A group box and a plain label answer the hit test so that the pointer reaches what lies below.
bool lets_pointer_through(HWND window, POINT screen)
{
    return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT;
}

// The deepest visible, enabled window under a point of `window`'s client area, and the point in
// its client area: where the backing would hand a person's click.
std::pair<HWND, POINT> target_at(HWND window, POINT client)
{
    POINT screen = client;
    ClientToScreen(window, &screen);
    HWND target = window;
    for (;;) {
        HWND child = nullptr;
        for (HWND each = GetWindow(target, GW_CHILD); each; each = GetWindow(each, GW_HWNDNEXT)) {
            RECT rect{};
            GetWindowRect(each, &rect);
            bool inside = screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom;
            if (IsWindowVisible(each) && IsWindowEnabled(each) && inside && !lets_pointer_through(each, screen)) {
                child = each;
                break;
            }
        }
        if (!child)
            break;
        target = child;
    }
    POINT at = screen;
    ScreenToClient(target, &at);
    return {target, at};
}

bool is_class(HWND window, const char *name)
{
    char found[64] = {};
    GetClassNameA(window, found, sizeof found);
    return ::strcasecmp(found, name) == 0;
}

} // namespace

bool Driver::click_at(HWND window, POINT client) const
{
    auto [target, at] = target_at(window, client);
    if (!IsWindow(target))
        return false;
    LPARAM place = point_param(at);
    return deliver(target, WM_MOUSEMOVE, 0, place) && deliver(target, WM_LBUTTONDOWN, MK_LBUTTON, place) &&
           deliver(target, WM_LBUTTONUP, 0, place);
}

bool Driver::right_click_at(HWND window, POINT client) const
{
    auto [target, at] = target_at(window, client);
    if (!IsWindow(target))
        return false;
    LPARAM place = point_param(at);
    return deliver(target, WM_MOUSEMOVE, 0, place) && deliver(target, WM_RBUTTONDOWN, MK_RBUTTON, place) &&
           deliver(target, WM_RBUTTONUP, 0, place);
}

bool Driver::point_at(HWND window, POINT client) const
{
    auto [target, at] = target_at(window, client);
    return IsWindow(target) && deliver(target, WM_MOUSEMOVE, 0, point_param(at));
}

bool Driver::click(HWND control) const
{
    if (!IsWindow(control))
        return false;
    LPARAM place = point_param(centre_of(control));
    return deliver(control, WM_MOUSEMOVE, 0, place) && deliver(control, WM_LBUTTONDOWN, MK_LBUTTON, place) &&
           deliver(control, WM_LBUTTONUP, 0, place);
}

bool Driver::choose(HWND control, std::string_view item) const
{
    std::string text(item);
    bool combo = is_class(control, "ComboBox");
    if (!combo && !is_class(control, "ListBox"))
        return false;
    LRESULT index = SendMessageA(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0)
        return false;
    return combo ? choose_in_combo(control, static_cast<int>(index)) : choose_in_list(control, static_cast<int>(index));
}

// A click drops a drop-down list; a drop-down's list opens with F4, as its arrow button would.
// Then the item is clicked in the shown list, which the backing reports as a pick.
bool Driver::choose_in_combo(HWND combo, int index) const
{
    if (!click(combo))
        return false;
    bool simple = (GetWindowLongA(combo, GWL_STYLE) & combo_kind_mask) == CBS_SIMPLE;
    if (!simple && !SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) && !press(combo, "F4"))
        return false;
    return deliver(combo, win32::ui::combo_list_pick, static_cast<WPARAM>(index), 0);
}

// An item in sight is clicked where it lies; one scrolled away is reached with the arrows from
// the first item in sight.
bool Driver::choose_in_list(HWND list, int index) const
{
    auto top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    auto height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    if (height <= 0)
        return false;
    int row = index - top;
    if (row >= 0 && (row + 1) * height <= client.bottom)
        return click_at(list, {client.right / 2, row * height + height / 2});
    if (!click_at(list, {client.right / 2, height / 2}))
        return false;
    std::string keys;
    for (int step = 0; step < std::abs(row); ++step)
        keys += row > 0 ? " Down" : " Up";
    return press(list, keys);
}

} // namespace ui::driver
