// A person's mouse and keys on a list view. A press selects (Ctrl adds or takes away one item,
// Shift a range from the selection mark, neither the item alone) and the release tells the
// parent NM_CLICK; the right button selects an item not yet selected, tells NM_RCLICK and,
// unless the parent took that, asks for the context menu. Arrows, Home, End and the page keys
// move the focus the same ways.
#include "win32/comctl32/ListView.h"

#include "win32/user32/KeyState.h"
#include "win32/user32/controls/Control.h"

#include <algorithm>

using namespace win32::ui;

namespace comctl {
namespace {

bool single_selection(HWND list)
{
    return style_of(list) & LVS_SINGLESEL;
}

// Tests twice: the first test decides whether the point is on an item under the list's own style,
// the second finds the column under it. The column is kept only if the first test found an item.
LVHITTESTINFO hit_at(HWND list, const ListViewState &state, LPARAM point)
{
    LVHITTESTINFO info{};
    info.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    hit_test(list, state, info, false);
    LVHITTESTINFO cell = info;
    hit_test(list, state, cell, true);
    info.iSubItem = info.iItem >= 0 ? cell.iSubItem : 0;
    return info;
}

UINT key_flags(WPARAM keys)
{
    UINT flags = 0;
    if (keys & MK_CONTROL)
        flags |= LVKF_CONTROL;
    if (keys & MK_SHIFT)
        flags |= LVKF_SHIFT;
    // Alt is not among the key bits a mouse message carries, so it is asked of the keyboard state.
    if (key_is_down(VK_MENU))
        flags |= LVKF_ALT;
    return flags;
}

// Returns the parent's answer, which right_release needs to decide about the context menu.
LRESULT tell_click(HWND list, UINT code, const LVHITTESTINFO &hit, WPARAM keys)
{
    NMITEMACTIVATE note{};
    note.iItem = hit.iItem;
    note.iSubItem = hit.iSubItem;
    note.ptAction = hit.pt;
    note.uKeyFlags = key_flags(keys);
    return send_notify(list, code, &note);
}

void select_range(HWND list, ListViewState &state, int to, bool keep_others)
{
    // Without a valid mark the range is the one item. With mark 7 and a click on 3 it runs from 3
    // to 7. The mark itself is not moved, so the next Shift click stretches or shrinks the range
    // from the same item.
    int from = state.holds(state.selection_mark) ? state.selection_mark : to;
    int low = std::min(from, to), high = std::max(from, to);
    for (int index = 0; index < state.count(); ++index) {
        bool in_range = index >= low && index <= high;
        // Items outside the range are deselected, unless Ctrl was held too; then they are left as
        // they are.
        if (in_range || !keep_others)
            change_state(list, state, index, in_range ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    change_state(list, state, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

// The one place where mouse and keys turn into a selection. Shift goes before Ctrl, and in an
// LVS_SINGLESEL list both are ignored and the item is selected alone. The index must be one the
// list holds.
void choose(HWND list, ListViewState &state, int index, bool control, bool shift)
{
    bool many = !single_selection(list);
    if (shift && many) {
        select_range(list, state, index, control);
    } else if (control && many) {
        UINT selected = state.items[static_cast<std::size_t>(index)].state & LVIS_SELECTED;
        // Flips the selected bit and sets the focus in one change: an unselected item ends
        // selected and focused, a selected one only focused. The mark moves here in both cases.
        change_state(list, state, index, (selected ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        state.selection_mark = index;
    } else {
        select_only(list, state, index);
        state.selection_mark = index;
    }
    ensure_visible(list, state, index, false);
}

// Only the selected bit is in the mask, so the focus and the selection mark stay.
void clear_selection(HWND list, ListViewState &state)
{
    for (int index = 0; index < state.count(); ++index)
        change_state(list, state, index, 0, LVIS_SELECTED);
}

void take_focus(HWND list)
{
    if (GetFocus() != list)
        SetFocus(list);
}

void left_press(HWND list, ListViewState &state, WPARAM keys, LPARAM point)
{
    take_focus(list);
    LVHITTESTINFO hit = hit_at(list, state, point);
    if (hit.iItem >= 0)
        choose(list, state, hit.iItem, keys & MK_CONTROL, keys & MK_SHIFT);
    else if (!(keys & (MK_CONTROL | MK_SHIFT)))
        clear_selection(list, state);
    // Set to -1 for a press on empty space, which is not the same as no press: the release still
    // tells NM_CLICK, with item -1.
    state.pressed_item = hit.iItem;
}

void left_release(HWND list, ListViewState &state, WPARAM keys, LPARAM point)
{
    // No press is pending when the button went down elsewhere, or after a double click, which
    // clears it.
    if (!state.pressed_item)
        return;
    LVHITTESTINFO hit = hit_at(list, state, point);
    // The click is told for the item that was pressed, even if the pointer has since moved off it;
    // point and sub-item are those of the release.
    hit.iItem = *state.pressed_item;
    state.pressed_item.reset();
    tell_click(list, NM_CLICK, hit, keys);
}

void right_press(HWND list, ListViewState &state, LPARAM point)
{
    take_focus(list);
    LVHITTESTINFO hit = hit_at(list, state, point);
    if (hit.iItem < 0)
        return;
    // An item already selected keeps the whole selection, so a context menu can apply to all of
    // it.
    if (!(state.items[static_cast<std::size_t>(hit.iItem)].state & LVIS_SELECTED)) {
        select_only(list, state, hit.iItem);
        state.selection_mark = hit.iItem;
    }
}

void right_release(HWND list, ListViewState &state, WPARAM keys, LPARAM point)
{
    LVHITTESTINFO hit = hit_at(list, state, point);
    // A nonzero answer means the parent dealt with the click. Its handler may also have destroyed
    // the list, so the window is checked before it is used again.
    if (tell_click(list, NM_RCLICK, hit, keys) || !IsWindow(list))
        return;
    POINT at = hit.pt;
    // WM_CONTEXTMENU carries screen coordinates, the hit holds client ones.
    ClientToScreen(list, &at);
    SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
}

void double_click(HWND list, ListViewState &state, WPARAM keys, LPARAM point)
{
    take_focus(list);
    LVHITTESTINFO hit = hit_at(list, state, point);
    if (hit.iItem >= 0)
        choose(list, state, hit.iItem, keys & MK_CONTROL, keys & MK_SHIFT);
    // The release that ends a double click thus sends no NM_CLICK after NM_DBLCLK.
    state.pressed_item.reset();
    tell_click(list, NM_DBLCLK, hit, keys);
}

std::optional<int> key_target(HWND list, const ListViewState &state, WPARAM key, int from)
{
    int last = state.count() - 1;
    int page = rows_per_page(list, state);
    switch (key) {
    case VK_UP:
        return std::max(0, from - 1);
    case VK_DOWN:
        return std::min(last, from + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_PRIOR:
        // A page key moves one row less than a page, so one row stays in view as a guide: with 11
        // rows, Page Down from item 5 goes to 15. Targets stop at the first and last item.
        return std::max(0, from - page + 1);
    case VK_NEXT:
        return std::min(last, from + page - 1);
    default:
        return std::nullopt;
    }
}

int focused_item(const ListViewState &state)
{
    for (int index = 0; index < state.count(); ++index)
        if (state.items[static_cast<std::size_t>(index)].state & LVIS_FOCUSED)
            return index;
    return -1;
}

} // namespace

LRESULT list_mouse(HWND list, ListViewState &state, UINT message, WPARAM keys, LPARAM point)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        left_press(list, state, keys, point);
        break;
    case WM_LBUTTONUP:
        left_release(list, state, keys, point);
        break;
    case WM_LBUTTONDBLCLK:
        double_click(list, state, keys, point);
        break;
    case WM_RBUTTONDOWN:
        right_press(list, state, point);
        break;
    case WM_RBUTTONUP:
        right_release(list, state, keys, point);
        break;
    default:
        break;
    }
    return 0;
}

// With Ctrl alone the focus moves and the selection stays; Ctrl+Space then toggles the item.
void list_key(HWND list, ListViewState &state, WPARAM key)
{
    // With no items the last index would be -1, and the targets below would point at nothing.
    if (state.items.empty())
        return;
    bool control = key_is_down(VK_CONTROL);
    bool shift = key_is_down(VK_SHIFT);
    int focus = focused_item(state);
    // Space alone selects the focused item by itself. With no focused item it falls through to
    // key_target, which has no target for it.
    if (key == VK_SPACE && state.holds(focus)) {
        choose(list, state, focus, control, false);
        return;
    }
    // With no focused item the keys count from item 0, so the first Down goes to item 1.
    auto target = key_target(list, state, key, focus < 0 ? 0 : focus);
    if (!target)
        return;
    // The mark stays too, so a later Shift key ranges from where the selection was last made.
    if (control && !shift) {
        change_state(list, state, *target, LVIS_FOCUSED, LVIS_FOCUSED);
        ensure_visible(list, state, *target, false);
        return;
    }
    // Ctrl with Shift also ends here, and its range replaces the selection, unlike Ctrl+Shift with
    // the mouse, which adds to it.
    choose(list, state, *target, false, shift);
}

} // namespace comctl
