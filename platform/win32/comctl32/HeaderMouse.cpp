// What the mouse does to a header: a click on an item (HDN_ITEMCLICK, with HDS_BUTTONS), a drag
// of a divider (HDN_BEGINTRACK, HDN_TRACK or, with HDS_FULLDRAG, the width at every move,
// HDN_ENDTRACK), a drag of an item to another place (HDN_BEGINDRAG, HDN_ENDDRAG, with
// HDS_DRAGDROP), a double click on a divider or an item, and the right button's NM_RCLICK and
// context menu. The parent refuses a track or a drag by answering nonzero at its start or end.
#include "win32/comctl32/Header.h"

#include "win32/user32/controls/Control.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

using win32::ui::style_of;

namespace comctl {
namespace {

// Turns the header's mouse messages into a grip kept in HeaderState and notifications to the
// parent. header_mouse hands each message to one function: press records the held item, the press
// position and the starting width, move and release work from those three, and release lets go.
// What a hold becomes is settled by where the press fell and how far the mouse then goes. Double
// and right clicks leave the grip alone.
POINT point_of(LPARAM point)
{
    return {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
}

HeaderHit hit_at(HWND header, const HeaderState &state, LPARAM point)
{
    RECT client{};
    GetClientRect(header, &client);
    return hit_test(state, point_of(point), client);
}

HDITEMA width_item(int width)
{
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    return item;
}

int tracked_width(const HeaderState &state, LPARAM point)
{
    // Measured from the press, not the last move, so nothing adds up over many moves: an item 80
    // wide pressed at x 200 is 110 wide at 230, and at 100 the sum of -20 is raised to 0.
    return std::max(0, state.held_width + GET_X_LPARAM(point) - state.press_x);
}

void press(HWND header, HeaderState &state, LPARAM point)
{
    HeaderHit hit = hit_at(header, state, point);
    // Cleared before the hit test, so a press beside the items leaves no earlier grip standing.
    state.grip = HeaderGrip::none;
    if (hit.item < 0)
        return;
    int width = state.items[static_cast<std::size_t>(hit.item)].width;
    state.held = hit.item;
    state.press_x = GET_X_LPARAM(point);
    state.held_width = width;
    // A press on a divider returns from this branch whether or not the parent agrees, so it can't
    // become a click or an item drag.
    if (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        HDITEMA item = width_item(width);
        if (!notify_header(header, HDN_BEGINTRACKA, hit.item, &item))
            state.grip = HeaderGrip::tracking;
        return;
    }
    state.grip = HeaderGrip::pressed;
    header_changed(header, state);
}

// Where a dragged item would go: the place under the point, the last past the right end.
int place_under(HWND header, const HeaderState &state, LPARAM point)
{
    // Right edges are exclusive: with edges at 50, 120 and 160, x 119 gives place 1, x 120 gives
    // place 2, and x 300 falls through to the last place, 2. Left of the first item gives 0.
    int x = GET_X_LPARAM(point);
    for (std::size_t place = 0; place < state.order.size(); ++place) {
        RECT box = state.rect_of(state.order[place]);
        if (x < box.right)
            return static_cast<int>(place);
    }
    return static_cast<int>(state.order.size()) - 1;
}

void move(HWND header, HeaderState &state, LPARAM point)
{
    // Moves also arrive with no button down, when held is -1, and the held item may have been
    // deleted since the press.
    if (!state.holds(state.held))
        return;
    if (state.grip == HeaderGrip::tracking) {
        int width = tracked_width(state, point);
        if (style_of(header) & HDS_FULLDRAG) {
            change_width(header, state, state.held, width);
        } else {
            // Without HDS_FULLDRAG the item keeps its old width during the track; release sets the
            // new one.
            HDITEMA item = width_item(width);
            notify_header(header, HDN_TRACKA, state.held, &item);
        }
        return;
    }
    // Only sideways distance counts, and it must exceed the metric: if that is 4, a move of 4 is
    // still a click and 5 starts a drag.
    bool far_enough = std::abs(GET_X_LPARAM(point) - state.press_x) > GetSystemMetrics(SM_CXDRAG);
    if (state.grip == HeaderGrip::pressed && (style_of(header) & HDS_DRAGDROP) && far_enough) {
        // A refused drag ends in none, not pressed, so letting go afterwards sends no click.
        state.grip = notify_header(header, HDN_BEGINDRAG, state.held, nullptr) ? HeaderGrip::none : HeaderGrip::dragging;
        header_changed(header, state);
    }
}

void release(HWND header, HeaderState &state, LPARAM point)
{
    // The hold is dropped before the parent hears of anything, so messages it sends back while
    // answering find no grip; the local copies carry the rest.
    HeaderGrip grip = std::exchange(state.grip, HeaderGrip::none);
    int held = std::exchange(state.held, -1);
    if (!state.holds(held))
        return;
    header_changed(header, state);
    switch (grip) {
    case HeaderGrip::tracking: {
        int width = tracked_width(state, point);
        HDITEMA item = width_item(width);
        // Asked again because the parent may delete items while it answers. The width test below
        // skips a change that HDS_FULLDRAG moves have already made.
        if (!notify_header(header, HDN_ENDTRACKA, held, &item) && state.holds(held))
            if (state.items[static_cast<std::size_t>(held)].width != width)
                change_width(header, state, held, width);
        return;
    }
    case HeaderGrip::dragging: {
        HDITEMA item{};
        item.mask = HDI_ORDER;
        item.iOrder = place_under(header, state, point);
        if (!notify_header(header, HDN_ENDDRAG, held, &item) && state.holds(held)) {
            move_to_place(state, held, item.iOrder);
            header_changed(header, state);
        }
        return;
    }
    case HeaderGrip::pressed:
        // A click needs the button to come up over the item it went down on; elsewhere the press
        // is simply dropped.
        if ((style_of(header) & HDS_BUTTONS) && hit_at(header, state, point).item == held)
            notify_header(header, HDN_ITEMCLICKA, held, nullptr);
        return;
    case HeaderGrip::none:
        return;
    }
}

void double_click(HWND header, HeaderState &state, LPARAM point)
{
    HeaderHit hit = hit_at(header, state, point);
    if (hit.item < 0)
        return;
    bool divider = hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN);
    notify_header(header, divider ? HDN_DIVIDERDBLCLICKA : HDN_ITEMDBLCLICKA, hit.item, nullptr);
}

void right_click(HWND header, LPARAM point)
{
    NMHDR note{header, static_cast<UINT_PTR>(GetDlgCtrlID(header)), NM_RCLICK};
    // A nonzero answer means the parent dealt with the click, and its handler may have destroyed
    // the header, so either one stops the context menu.
    if (SendMessageA(GetParent(header), WM_NOTIFY, note.idFrom, reinterpret_cast<LPARAM>(&note)) || !IsWindow(header))
        return;
    POINT at = point_of(point);
    // WM_CONTEXTMENU carries screen coordinates, while mouse messages carry client ones.
    ClientToScreen(header, &at);
    SendMessageA(header, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(header), MAKELPARAM(at.x, at.y));
}

} // namespace

LRESULT header_mouse(HWND header, HeaderState &state, UINT message, LPARAM point)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        press(header, state, point);
        break;
    case WM_MOUSEMOVE:
        move(header, state, point);
        break;
    case WM_LBUTTONUP:
        release(header, state, point);
        break;
    case WM_LBUTTONDBLCLK:
        double_click(header, state, point);
        break;
    case WM_RBUTTONUP:
        right_click(header, point);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace comctl
