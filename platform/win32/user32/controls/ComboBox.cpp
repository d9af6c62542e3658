// The ComboBox class: a list with its chosen item shown, and for CBS_DROPDOWN and CBS_SIMPLE
// a line of text the user may type in. The text part is kept here as an edit buffer of the
// combo's own rather than a child edit window.
#include "win32/user32/KeyState.h"
#include "win32/user32/controls/ComboBox.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/EditBuffer.h"
#include "win32/user32/controls/ItemList.h"
#include "win32/user32/controls/SystemClasses.h"

#include <windows.h>

#include <algorithm>

using namespace win32::ui;

namespace {

constexpr std::size_t default_limit = 30000;

// `current` is an index into `list`, or CB_ERR for no choice, and must be moved along when items
// come or go before it. `edit` serves a drop-down list too: it holds the chosen item's text, which
// WM_GETTEXT answers from.
struct ComboState {
    HFONT font = nullptr;
    ItemList list;
    INT_PTR current = CB_ERR;
    INT_PTR before_drop = CB_ERR; // what a cancel goes back to
    bool dropped = false;
    EditBuffer edit;
    std::size_t limit = default_limit;
};

// The three kinds share two bits: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. They
// must be compared whole, since a drop-down list has the bits of both others.
DWORD kind_of(HWND combo)
{
    return style_of(combo) & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST);
}

bool has_edit(HWND combo)
{
    return kind_of(combo) != CBS_DROPDOWNLIST;
}

bool drops_down(HWND combo)
{
    return kind_of(combo) != CBS_SIMPLE;
}

// Copies the chosen item's text into the text part, or empties it when nothing is chosen. The text
// is selected whole, so the next typed character replaces it.
void show_current_in_edit(ComboState &state)
{
    state.edit.assign(state.list.holds(state.current) ? state.list.at(state.current).text : "");
    state.edit.select(0, state.edit.text().size());
}

// The chosen item moves; whether it is another.
bool set_current(HWND combo, ComboState &state, INT_PTR index)
{
    // The text is put back even when the index is the same, so choosing the current item again
    // discards what was typed over it. The parent is not told here; that is left to the callers
    // that act for a person.
    bool changed = state.current != index;
    state.current = index;
    show_current_in_edit(state);
    show_changed(combo);
    return changed;
}

LRESULT add_item(HWND combo, ComboState &state, LPARAM text)
{
    Item item;
    item.text = text ? reinterpret_cast<LPCSTR>(text) : "";
    std::size_t index = state.list.add(std::move(item), style_of(combo) & CBS_SORT);
    // A sorted list may put the item ahead of the chosen one, whose index then moves up: with item
    // 2 chosen, a new item landing at 1 makes it 3. An item added at the end moves nothing.
    if (state.current != CB_ERR && state.current >= static_cast<INT_PTR>(index) && index + 1 < state.list.size())
        ++state.current;
    show_changed(combo);
    return static_cast<LRESULT>(index);
}

LRESULT insert_item(HWND combo, ComboState &state, WPARAM where, LPARAM text)
{
    auto index = static_cast<INT_PTR>(where);
    // An index of -1 appends, and an index equal to the count is allowed and does the same. The
    // item goes where it is told, whatever CBS_SORT says.
    if (index == -1)
        index = static_cast<INT_PTR>(state.list.size());
    if (index < 0 || static_cast<std::size_t>(index) > state.list.size())
        return CB_ERR;
    Item item;
    item.text = text ? reinterpret_cast<LPCSTR>(text) : "";
    state.list.insert(static_cast<std::size_t>(index), std::move(item));
    if (state.current != CB_ERR && state.current >= index)
        ++state.current;
    show_changed(combo);
    return index;
}

LRESULT delete_item(HWND combo, ComboState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.list.holds(index))
        return CB_ERR;
    state.list.erase(static_cast<std::size_t>(index));
    // Deleting the chosen item clears the choice and the text. Deleting one before it keeps the
    // choice on the same item: with 4 chosen, deleting 1 makes it 3.
    if (state.current == index)
        set_current(combo, state, CB_ERR);
    else if (state.current > index)
        --state.current;
    show_changed(combo);
    return static_cast<LRESULT>(state.list.size());
}

LRESULT reset(HWND combo, ComboState &state)
{
    // The list is emptied first, then the choice and the text are cleared; the parent gets no
    // notification.
    state.list.clear();
    set_current(combo, state, CB_ERR);
    return CB_OKAY;
}



// CB_SETCURSEL of -1 clears the choice and answers CB_ERR, as Windows does.
LRESULT choose_by_program(HWND combo, ComboState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (index == -1) {
        set_current(combo, state, CB_ERR);
        return CB_ERR;
    }
    // An index outside the list leaves the present choice as it is. No path through here sends
    // CBN_SELCHANGE, which is kept for a person's choice.
    if (!state.list.holds(index))
        return CB_ERR;
    set_current(combo, state, index);
    return index;
}


// The search is the one CB_FINDSTRING makes, not the exact one. When nothing matches, the choice
// and the text stay.
LRESULT select_string(HWND combo, ComboState &state, WPARAM after, LPARAM text)
{
    LRESULT found = answer_find(state.list, after, text, false);
    if (found != CB_ERR)
        set_current(combo, state, found);
    return found;
}



void drop(HWND combo, ComboState &state)
{
    if (state.dropped || !drops_down(combo))
        return;
    // The parent is told before the list is marked as down, so it can fill the list at this point.
    // `before_drop` is read afterwards and so takes in a choice the parent makes here.
    notify_parent(combo, CBN_DROPDOWN);
    state.dropped = true;
    state.before_drop = state.current;
    show_changed(combo);
}

// The list goes up, the choice kept or given back.
void close_up(HWND combo, ComboState &state, bool keep)
{
    if (!state.dropped)
        return;
    // Cleared before anyone is told, so a handler that moves the focus, and so comes back here
    // through `lose_focus`, finds the list already up and sends nothing twice.
    state.dropped = false;
    // A cancel undoes the moves made while the list was down: dropped with 2 chosen and moved to 5
    // by the arrows, it goes back to 2. The parent gets CBN_SELENDCANCEL for this and no
    // CBN_SELCHANGE.
    if (!keep && state.current != state.before_drop)
        set_current(combo, state, state.before_drop);
    notify_parent(combo, keep ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // The parent may have destroyed the combo while handling the notification, so nothing more is
    // shown or sent for a window that is gone.
    if (!IsWindow(combo))
        return;
    show_changed(combo);
    notify_parent(combo, CBN_CLOSEUP);
}

LRESULT show_drop_down(HWND combo, ComboState &state, WPARAM show)
{
    if (show)
        drop(combo, state);
    else
        close_up(combo, state, true);
    return TRUE;
}

// A person chose an item: the parent hears only of a real change.
void choose_by_person(HWND combo, ComboState &state, INT_PTR index)
{
    if (set_current(combo, state, index))
        notify_parent(combo, CBN_SELCHANGE);
}

// A simple box's list is always shown, and stays shown after a pick.
void pick_from_list(HWND combo, ComboState &state, WPARAM index)
{
    bool shown = state.dropped || !drops_down(combo);
    // A pick is dropped when no list is showing or when the index no longer names an item.
    if (!shown || !state.list.holds(static_cast<INT_PTR>(index)))
        return;
    choose_by_person(combo, state, static_cast<INT_PTR>(index));
    // The window is tested before `state` is read, because the parent may destroy the combo while
    // handling CBN_SELCHANGE. The order of the two tests matters.
    if (IsWindow(combo) && state.dropped)
        close_up(combo, state, true);
}

// The button at the right end of a CBS_DROPDOWN's text part, as wide as a scroll bar's arrow.
bool on_drop_button(HWND combo, LPARAM point)
{
    RECT client{};
    GetClientRect(combo, &client);
    // Only the horizontal position counts: with a client area 120 wide and an arrow 17 wide, x
    // from 103 on is the button.
    return GET_X_LPARAM(point) >= client.right - GetSystemMetrics(SM_CXVSCROLL);
}

// A drop-down list drops wherever it is clicked; a box with a text part from its button only.
void click(HWND combo, ComboState &state, LPARAM point)
{
    if (GetFocus() != combo)
        SetFocus(combo);
    // A click while the list is down is a cancel, wherever it falls. A simple box may get as far
    // as `drop`, which does nothing for it.
    if (state.dropped)
        close_up(combo, state, false);
    else if (!has_edit(combo) || on_drop_button(combo, point))
        drop(combo, state);
}

// Works out which item a key leads to, or nothing for other keys and for an empty list. The ends
// hold: Up on the first item and Down on the last give the same index, which `choose_by_person`
// does not report.
std::optional<INT_PTR> arrow_target(const ComboState &state, WPARAM key)
{
    auto last = static_cast<INT_PTR>(state.list.size()) - 1;
    if (last < 0)
        return std::nullopt;
    switch (key) {
    case VK_UP:
        // With nothing chosen `current` is -1, so this gives max(0, -2) = 0 and Up picks the first
        // item, as Down does.
        return std::max<INT_PTR>(0, state.current - 1);
    case VK_DOWN:
        return state.current == CB_ERR ? 0 : std::min(last, state.current + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    default:
        return std::nullopt;
    }
}

void press_key(HWND combo, ComboState &state, WPARAM key)
{
    if (key == VK_F4) {
        // F4 keeps the choice when it closes the list, as Enter does; of the keys handled here
        // only Esc gives it back.
        state.dropped ? close_up(combo, state, true) : drop(combo, state);
        return;
    }
    if (state.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
        close_up(combo, state, key == VK_RETURN);
        return;
    }
    // Arrows, Home and End move the choice at once, list up or down, and the parent hears of each
    // real move. In a box with a text part they also replace the text.
    if (auto target = arrow_target(state, key))
        choose_by_person(combo, state, *target);
}

// Alt+Down and Alt+Up open and close the list as F4 does.
void press_system_key(HWND combo, ComboState &state, WPARAM key)
{
    if (key == VK_DOWN || key == VK_UP)
        press_key(combo, state, VK_F4);
}

// Typing into the text part; a drop-down list instead goes to the next item with the letter.
void type_character(HWND combo, ComboState &state, char typed)
{
    if (!has_edit(combo)) {
        // Space and control characters find nothing. The cast keeps characters above 127 from
        // turning negative where char is signed, which would shut them out.
        if (static_cast<unsigned char>(typed) > ' ')
            if (auto found = state.list.find_prefix(state.current, std::string(1, typed)))
                choose_by_person(combo, state, static_cast<INT_PTR>(*found));
        return;
    }
    bool changed = false;
    if (typed == '\b') {
        changed = state.edit.erase_back();
    } else if (static_cast<unsigned char>(typed) >= ' ') {
        // The limit is tested against what is left once the selection is replaced. With a limit of
        // 5, a full text with 2 characters selected leaves 3 and takes the new one; with no
        // selection 5 are left and it is refused.
        std::size_t kept = state.edit.text().size() - (state.edit.selection_end() - state.edit.selection_start());
        changed = kept < state.limit;
        if (changed)
            state.edit.replace_selection(std::string(1, typed));
    }
    if (!changed)
        return;
    // CBN_EDITUPDATE goes out before the changed text is shown and CBN_EDITCHANGE after. The
    // buffer already holds the new text at both, and the chosen item stays as it was.
    notify_parent(combo, CBN_EDITUPDATE);
    show_changed(combo);
    notify_parent(combo, CBN_EDITCHANGE);
}

// A drop-down list can only show one of its items, so the text must match one exactly and that
// item becomes the choice. With a text part any text is taken, whatever the typing limit, and the
// choice stays as it was.
LRESULT set_text(HWND combo, ComboState &state, LPCSTR text)
{
    if (!has_edit(combo)) {
        LRESULT found = answer_find(state.list, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text), true);
        if (found == CB_ERR)
            return CB_ERR;
        set_current(combo, state, found);
        return TRUE;
    }
    state.edit.assign(text ? text : "");
    show_changed(combo);
    return TRUE;
}

LRESULT edit_selection(HWND combo, const ComboState &state, WPARAM start, LPARAM end)
{
    if (!has_edit(combo))
        return CB_ERR;
    auto first = static_cast<DWORD>(state.edit.selection_start());
    auto last = static_cast<DWORD>(state.edit.selection_end());
    // Either pointer may be null. The answer packs both ends into 16 bits each, so 3 to 7 gives
    // 0x00070003; only the pointed-to values hold an end above 65535.
    if (start != 0)
        *reinterpret_cast<DWORD *>(start) = first;
    if (end != 0)
        *reinterpret_cast<DWORD *>(end) = last;
    return MAKELONG(first, last);
}

// CB_SETEDITSEL: both ends in lParam; a start of -1 drops the selection, an end of -1 runs
// to the end of the text.
LRESULT set_edit_selection(HWND combo, ComboState &state, LPARAM ends)
{
    if (!has_edit(combo))
        return CB_ERR;
    // The halves are read as signed 16-bit numbers so that 0xFFFF is seen as -1. In a text of 10
    // characters, a start of 2 and an end of -1 select from 2 to 10.
    auto start = static_cast<SHORT>(LOWORD(ends));
    auto end = static_cast<SHORT>(HIWORD(ends));
    std::size_t size = state.edit.text().size();
    if (start == -1)
        state.edit.move_to(state.edit.caret(), false);
    else
        state.edit.select(static_cast<std::size_t>(start), end == -1 ? size : static_cast<std::size_t>(end));
    show_changed(combo);
    return TRUE;
}

LRESULT limit_text(HWND combo, ComboState &state, WPARAM limit)
{
    if (!has_edit(combo))
        return CB_ERR;
    // Zero brings back the default limit rather than forbidding input. The limit acts on later
    // typing; a longer text already there is not cut.
    state.limit = limit == 0 ? default_limit : limit;
    return TRUE;
}

// While the list is down the combo keeps Enter and Esc for itself.
LRESULT dialog_code(const ComboState &state)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
    return state.dropped ? code | DLGC_WANTALLKEYS : code;
}

LRESULT lose_focus(HWND combo, ComboState &state)
{
    close_up(combo, state, false);
    // Closing the list notifies the parent, which may destroy the combo, so the window is tested
    // again before CBN_KILLFOCUS.
    if (IsWindow(combo))
        notify_parent(combo, CBN_KILLFOCUS);
    return 0;
}

// Takes the messages about the items, and is reached only from the default case of `handle`; what
// neither knows goes to the default procedure.
LRESULT handle_list(HWND combo, ComboState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
        return add_item(combo, state, lParam);
    case CB_INSERTSTRING:
        return insert_item(combo, state, wParam, lParam);
    case CB_DELETESTRING:
        return delete_item(combo, state, wParam);
    case CB_RESETCONTENT:
        return reset(combo, state);
    case CB_GETCOUNT:
        return static_cast<LRESULT>(state.list.size());
    case CB_GETLBTEXT:
        return answer_text(state.list, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return answer_text_length(state.list, wParam);
    case CB_SETCURSEL:
        return choose_by_program(combo, state, wParam);
    case CB_GETCURSEL:
        return state.current;
    case CB_FINDSTRING:
        return answer_find(state.list, wParam, lParam, false);
    case CB_FINDSTRINGEXACT:
        return answer_find(state.list, wParam, lParam, true);
    case CB_SELECTSTRING:
        return select_string(combo, state, wParam, lParam);
    case CB_SETITEMDATA:
        return answer_set_data(state.list, wParam, lParam);
    case CB_GETITEMDATA:
        return answer_data(state.list, wParam);
    default:
        return DefWindowProcA(combo, message, wParam, lParam);
    }
}

LRESULT handle(HWND combo, ComboState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        return set_font(combo, state.font, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case CB_SHOWDROPDOWN:
        return show_drop_down(combo, state, wParam);
    case CB_GETDROPPEDSTATE:
        return state.dropped;
    case CB_LIMITTEXT:
        return limit_text(combo, state, wParam);
    case CB_GETEDITSEL:
        return edit_selection(combo, state, wParam, lParam);
    case CB_SETEDITSEL:
        return set_edit_selection(combo, state, lParam);
    case combo_list_pick:
        pick_from_list(combo, state, wParam);
        return 0;
    case WM_SETTEXT:
        return set_text(combo, state, reinterpret_cast<LPCSTR>(lParam));
    // Text is read from and written to the edit buffer and never reaches the default procedure, so
    // the window's own text is not what the combo shows.
    case WM_GETTEXT:
        return copy_text(state.edit.text(), wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state.edit.text().size());
    case WM_GETDLGCODE:
        return dialog_code(state);
    case WM_LBUTTONDOWN:
        click(combo, state, lParam);
        return 0;
    case WM_KEYDOWN:
        press_key(combo, state, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        press_system_key(combo, state, wParam);
        return 0;
    case WM_CHAR:
        type_character(combo, state, static_cast<char>(wParam));
        return 0;
    case WM_SETFOCUS:
        notify_parent(combo, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        return lose_focus(combo, state);
    default:
        return handle_list(combo, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass combo_box_class{"ComboBox", CS_DBLCLKS | CS_PARENTDC, control_procedure<ComboState, handle>};

} // namespace win32::ui
