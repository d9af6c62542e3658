// The ListBox class: single, multiple and extended selection over an item list, chosen with
// the mouse and the keyboard. The parent hears of a change of selection only when a person
// made it, and only with LBS_NOTIFY. The peer learns the item height through LB_GETITEMHEIGHT
// and reports clicks at client points, as the mouse gives them.
#include "win32/user32/KeyState.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/ItemList.h"
#include "win32/user32/controls/SystemClasses.h"

#include <windows.h>

#include <algorithm>

using namespace win32::ui;

namespace {

// The row of the dialog font: its character height.
constexpr UINT default_item_height = 13;

// The selection is kept in one of two ways. A single-selection list uses `current` and leaves the
// items' own selected marks alone; the multiple and extended kinds use those marks and leave
// `current` at LB_ERR.
struct ListBoxState {
    HFONT font = nullptr;
    ItemList list;
    INT_PTR current = LB_ERR; // the selection of a single-selection list
    INT_PTR caret = 0;        // the item with the focus rectangle
    INT_PTR anchor = 0;       // where an extended selection with Shift starts
    // The first item in view, from which rows are counted down.
    INT_PTR top = 0;
    // Must be at least 1, since visible_rows and item_at divide by it.
    UINT item_height = default_item_height;
    bool focused = false;
};

// Zero means single selection. choose looks at the extended bit first, so that kind wins when both
// are set.
DWORD selection_kind(HWND list)
{
    return style_of(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

bool selects_many(HWND list)
{
    return selection_kind(list) != 0;
}

// Owner-drawn items without LBS_HASSTRINGS are values the owner draws, not texts.
bool keeps_texts(HWND list)
{
    DWORD style = style_of(list);
    return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
}

// Reads the LPARAM of an add or insert: as a string where the list keeps texts, else as the
// owner's value, stored in `data` with the text left empty. Null gives an empty text, as a
// std::string cannot be made from it.
Item item_of(HWND list, LPARAM value)
{
    Item item;
    if (keeps_texts(list))
        item.text = value ? reinterpret_cast<LPCSTR>(value) : "";
    else
        item.data = static_cast<ULONG_PTR>(value);
    return item;
}

void tell_selection_changed(HWND list)
{
    if (style_of(list) & LBS_NOTIFY)
        notify_parent(list, LBN_SELCHANGE);
}

INT_PTR visible_rows(HWND list, const ListBoxState &state)
{
    RECT client{};
    GetClientRect(list, &client);
    // Counts whole rows: a client area 100 high with rows of 13 has 7. With 0 rows
    // scroll_into_view would put top one past the item it is to show, hence the floor of 1.
    return std::max<INT_PTR>(1, (client.bottom - client.top) / static_cast<INT_PTR>(state.item_height));
}

void scroll_into_view(HWND list, ListBoxState &state, INT_PTR index)
{
    // Moves top by the least that brings the item into view. With 7 rows and top at 0, item 9
    // makes top 3, and 3 to 9 show. Repainting is left to the caller.
    INT_PTR rows = visible_rows(list, state);
    if (index < state.top)
        state.top = index;
    else if (index >= state.top + rows)
        state.top = index - rows + 1;
}

void repaint(HWND list)
{
    // Invalidating brings the WM_PAINT in which an owner-drawn list has its parent draw the items.
    InvalidateRect(list, nullptr, TRUE);
    show_changed(list);
}

// Items after a place an item went in or came out of move with it.
void shift_marks(ListBoxState &state, std::size_t from, INT_PTR by)
{
    // LB_ERR names no item and so stays. With current at 3, an item put in at 1 makes it 4, and
    // one taken from 1 makes it 2. The top is not among the marks, so the view keeps its index.
    for (INT_PTR *mark : {&state.current, &state.caret, &state.anchor})
        if (*mark != LB_ERR && *mark >= static_cast<INT_PTR>(from))
            *mark += by;
}

LRESULT add_item(HWND list, ListBoxState &state, LPARAM value)
{
    // Items without texts would all compare as equal, so LBS_SORT means nothing for them and they
    // go to the end.
    bool sorted = (style_of(list) & LBS_SORT) && keeps_texts(list);
    std::size_t index = state.list.add(item_of(list, value), sorted);
    // An item at the end has none after it to move. This matters for the first item of an empty
    // list: the caret and anchor already stand at 0, and a shift would push them past it.
    if (index + 1 < state.list.size())
        shift_marks(state, index, 1);
    repaint(list);
    return static_cast<LRESULT>(index);
}

LRESULT insert_item(HWND list, ListBoxState &state, WPARAM where, LPARAM value)
{
    auto index = static_cast<INT_PTR>(where);
    if (index == -1)
        index = static_cast<INT_PTR>(state.list.size());
    // An index equal to the size is still good and appends. LBS_SORT plays no part here: the item
    // goes where it is asked to.
    if (index < 0 || static_cast<std::size_t>(index) > state.list.size())
        return LB_ERR;
    state.list.insert(static_cast<std::size_t>(index), item_of(list, value));
    shift_marks(state, static_cast<std::size_t>(index), 1);
    repaint(list);
    return index;
}

LRESULT delete_item(HWND list, ListBoxState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.list.holds(index))
        return LB_ERR;
    state.list.erase(static_cast<std::size_t>(index));
    // Deleting the selected item leaves nothing selected. The test must come before the shift,
    // which moves a selection at index + 1 down to this very index, where it would be dropped by
    // mistake.
    if (state.current == index)
        state.current = LB_ERR;
    shift_marks(state, static_cast<std::size_t>(index) + 1, -1);
    // Deleting the last item can leave the caret past the end. With 5 items and caret and top both
    // at 4, deleting item 4 brings the caret to 3, and the next line brings top along. An emptied
    // list ends with both at 0.
    state.caret = std::clamp<INT_PTR>(state.caret, 0, std::max<INT_PTR>(0, static_cast<INT_PTR>(state.list.size()) - 1));
    state.top = std::min(state.top, state.caret);
    repaint(list);
    return static_cast<LRESULT>(state.list.size());
}

LRESULT reset(HWND list, ListBoxState &state)
{
    state.list.clear();
    state.current = LB_ERR;
    state.caret = state.anchor = state.top = 0;
    repaint(list);
    return 0;
}



// The single selection moves; whether it changed.
bool select_one(HWND list, ListBoxState &state, INT_PTR index)
{
    // The answer lets choose stay silent when the item picked was already current. The caret and
    // anchor follow a new selection but stay when it is cleared, so the keyboard goes on from the
    // same item.
    bool changed = state.current != index;
    state.current = index;
    if (index != LB_ERR) {
        state.caret = state.anchor = index;
        scroll_into_view(list, state, index);
    }
    if (changed)
        repaint(list);
    return changed;
}

// LB_SETCURSEL: -1 clears the selection and answers LB_ERR as Windows does.
LRESULT set_current(HWND list, ListBoxState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (selects_many(list))
        return LB_ERR;
    if (index == -1) {
        select_one(list, state, LB_ERR);
        return LB_ERR;
    }
    // The answer is the same LB_ERR as for clearing, but here the selection stays as it was.
    if (!state.list.holds(index))
        return LB_ERR;
    select_one(list, state, index);
    return index;
}

LRESULT get_current(HWND list, const ListBoxState &state)
{
    // With many selections there is no one current item, so the item with the focus answers,
    // selected or not.
    if (selects_many(list))
        return state.list.size() ? state.caret : LB_ERR;
    return state.current;
}


// The index is not checked here, so callers must pass one the list holds.
void set_selected(HWND list, ListBoxState &state, INT_PTR index, bool selected)
{
    state.list.at(static_cast<std::size_t>(index)).selected = selected;
    repaint(list);
}

LRESULT select_string(HWND list, ListBoxState &state, WPARAM after, LPARAM text)
{
    // Searches by prefix, and a miss changes nothing. Where many can be selected, the found item
    // joins those already selected. The parent is not told, as the program made the choice.
    LRESULT found = answer_find(state.list, after, text, false);
    if (found == LB_ERR)
        return LB_ERR;
    if (selects_many(list)) {
        set_selected(list, state, found, true);
        state.caret = found;
    } else {
        select_one(list, state, found);
    }
    return found;
}

// LB_SETSEL of -1 selects or clears every item.
LRESULT set_selection(HWND list, ListBoxState &state, WPARAM selected, LPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    // The item comes in lParam and the wanted state in wParam. Setting one item takes the caret to
    // it, while -1 leaves the caret where it is.
    if (!selects_many(list) || (index != -1 && !state.list.holds(index)))
        return LB_ERR;
    if (index == -1) {
        for (Item &item : state.list.items())
            item.selected = selected != 0;
        repaint(list);
        return LB_OKAY;
    }
    set_selected(list, state, index, selected != 0);
    state.caret = index;
    return LB_OKAY;
}

LRESULT get_selected(HWND list, const ListBoxState &state, WPARAM where)
{
    auto index = static_cast<INT_PTR>(where);
    if (!state.list.holds(index))
        return LB_ERR;
    return selects_many(list) ? state.list.at(index).selected : state.current == index;
}

LRESULT selection_count(HWND list, const ListBoxState &state)
{
    if (!selects_many(list))
        return LB_ERR;
    return std::ranges::count_if(state.list.items(), [](const Item &item) { return item.selected; });
}

LRESULT selected_items(HWND list, const ListBoxState &state, WPARAM room, LPARAM buffer)
{
    if (!selects_many(list) || buffer == 0)
        return LB_ERR;
    // The caller's buffer holds ints, not pointer-sized indexes. It is filled in list order up to
    // `room`: with 1, 4 and 6 selected and room for 2 it gets 1 and 4, and the answer is 2.
    auto *indexes = reinterpret_cast<int *>(buffer);
    LRESULT copied = 0;
    for (std::size_t index = 0; index < state.list.size() && static_cast<WPARAM>(copied) < room; ++index)
        if (state.list.at(index).selected)
            indexes[copied++] = static_cast<int>(index);
    return copied;
}



LRESULT set_top(HWND list, ListBoxState &state, WPARAM index)
{
    if (!state.list.holds(static_cast<INT_PTR>(index)))
        return LB_ERR;
    // Taken as it is, however few items follow, so the last item may stand alone at the top.
    state.top = static_cast<INT_PTR>(index);
    repaint(list);
    return LB_OKAY;
}

// An extended selection: the range from the anchor with Shift, one item more or less with
// Ctrl, else the one item alone.
void choose_extended(HWND list, ListBoxState &state, INT_PTR index, bool shift, bool control)
{
    // Ctrl flips one item, leaves the rest and makes that item the new anchor. With Shift held
    // too, the range is chosen instead.
    if (control && !shift) {
        Item &item = state.list.at(static_cast<std::size_t>(index));
        item.selected = !item.selected;
        state.anchor = index;
    } else {
        // Without Shift the anchor moves first, so the range shrinks to one item and the loop
        // clears the others. With Shift it stays: from anchor 2, choosing 5 selects 2 to 5, and
        // choosing 3 after that selects 2 to 3.
        if (!shift)
            state.anchor = index;
        INT_PTR low = std::min(state.anchor, index), high = std::max(state.anchor, index);
        for (INT_PTR at = 0; at < static_cast<INT_PTR>(state.list.size()); ++at)
            state.list.at(static_cast<std::size_t>(at)).selected = at >= low && at <= high;
    }
    state.caret = index;
    scroll_into_view(list, state, index);
    repaint(list);
}

// A person chose `index` by mouse or by key; the parent hears of it.
void choose(HWND list, ListBoxState &state, INT_PTR index, bool toggle_in_multiple)
{
    bool shift = key_is_down(VK_SHIFT);
    bool control = key_is_down(VK_CONTROL);
    DWORD kind = selection_kind(list);
    if (kind & LBS_EXTENDEDSEL) {
        choose_extended(list, state, index, shift, control);
    } else if (kind & LBS_MULTIPLESEL) {
        state.caret = index;
        scroll_into_view(list, state, index);
        // A click or Space flips the item, while an arrow key or a typed letter just moves the
        // caret. The early return keeps the parent from hearing of a move that selected nothing.
        if (toggle_in_multiple) {
            Item &item = state.list.at(static_cast<std::size_t>(index));
            set_selected(list, state, index, !item.selected);
        } else {
            repaint(list);
            return;
        }
    } else if (!select_one(list, state, index)) {
        return;
    }
    // Told last, once the selection is settled, since the parent may ask for it or send further
    // messages from inside the notification.
    tell_selection_changed(list);
}

std::optional<INT_PTR> item_at(HWND list, const ListBoxState &state, LPARAM point)
{
    int y = GET_Y_LPARAM(point);
    // The division below rounds toward zero, so without this test a y of -5 would name the top
    // row.
    if (y < 0 || !inside_client(list, point))
        return std::nullopt;
    // With top at 4 and rows of 13, a y of 30 gives 4 + 2 = 6. A point below the last item gives
    // an index the list does not hold, and so no item.
    INT_PTR index = state.top + y / static_cast<INT_PTR>(state.item_height);
    if (!state.list.holds(index))
        return std::nullopt;
    return index;
}

void click(HWND list, ListBoxState &state, LPARAM point)
{
    // Taking the focus notifies the parent, which may change the list, so the item under the point
    // is looked up afterwards.
    if (GetFocus() != list)
        SetFocus(list);
    if (auto index = item_at(list, state, point))
        choose(list, state, *index, true);
}

// Where a key moves the caret to, or none for a key that moves nothing.
std::optional<INT_PTR> key_target(HWND list, const ListBoxState &state, WPARAM key)
{
    auto last = static_cast<INT_PTR>(state.list.size()) - 1;
    // A single-selection list moves on from its selection, or from the caret when it has none. The
    // other kinds go by the caret.
    INT_PTR from = selects_many(list) || state.current == LB_ERR ? state.caret : state.current;
    INT_PTR page = visible_rows(list, state);
    switch (key) {
    case VK_UP:
        return std::max<INT_PTR>(0, from - 1);
    case VK_DOWN:
        return std::min(last, from + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_PRIOR:
        // A page is one less than the rows in view, the distance from the top row to the bottom
        // one. With 7 rows, Page Down from 3 goes to 9 and Page Up from there goes back to 3.
        return std::max<INT_PTR>(0, from - page + 1);
    case VK_NEXT:
        return std::min(last, from + page - 1);
    default:
        return std::nullopt;
    }
}

void press_key(HWND list, ListBoxState &state, WPARAM key)
{
    // key_target counts on there being an item: in an empty list `last` would be -1, and Home
    // would name an item 0 that is not there.
    if (state.list.size() == 0)
        return;
    if (key == VK_SPACE && (selection_kind(list) & LBS_MULTIPLESEL)) {
        choose(list, state, state.caret, true);
        return;
    }
    if (auto target = key_target(list, state, key))
        choose(list, state, *target, false);
}

// A typed character goes to the next item that starts with it.
void type_character(HWND list, ListBoxState &state, char typed)
{
    // Space belongs to press_key, and control characters such as Enter start no item. The cast
    // keeps bytes above 0x7F, negative in a signed char, from being dropped with them.
    if (static_cast<unsigned char>(typed) <= ' ' || !keeps_texts(list))
        return;
    // The search starts after this item, so the same letter typed again walks on: over Ant, Bee,
    // Ape with Ant selected, 'a' goes to Ape and then round to Ant. No selection is LB_ERR, which
    // is -1 and starts at the top.
    INT_PTR from = selects_many(list) ? state.caret : state.current;
    if (auto found = state.list.find_prefix(from, std::string(1, typed)))
        choose(list, state, static_cast<INT_PTR>(*found), false);
}

UINT draw_state(HWND list, const ListBoxState &state, INT_PTR index)
{
    bool selected = selects_many(list) ? state.list.at(static_cast<std::size_t>(index)).selected : state.current == index;
    UINT drawn = selected ? ODS_SELECTED : 0;
    // Focus and selection are separate bits, as the focus item of a multiple-selection list may be
    // unselected.
    if (state.focused && state.caret == index)
        drawn |= ODS_FOCUS;
    if (!IsWindowEnabled(list))
        drawn |= ODS_DISABLED;
    return drawn;
}

// An owner-drawn list asks its parent to draw each item in view.
LRESULT paint(HWND list, const ListBoxState &state)
{
    PAINTSTRUCT ps;
    // Done for lists that are not owner-drawn too: until the region is validated, Windows goes on
    // sending WM_PAINT.
    HDC dc = BeginPaint(list, &ps);
    DWORD style = style_of(list);
    if (dc != nullptr && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) {
        RECT client{};
        GetClientRect(list, &client);
        auto last = std::min<INT_PTR>(static_cast<INT_PTR>(state.list.size()), state.top + visible_rows(list, state));
        for (INT_PTR index = state.top; index < last; ++index) {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_LISTBOX;
            item.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
            item.itemID = static_cast<UINT>(index);
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = draw_state(list, state, index);
            item.hwndItem = list;
            item.hDC = dc;
            // Rows are placed relative to top: with top at 4 and rows of 13, item 6 gets 26 to 39.
            auto row_top = static_cast<LONG>((index - state.top) * state.item_height);
            item.rcItem = {client.left, row_top, client.right, row_top + static_cast<LONG>(state.item_height)};
            item.itemData = state.list.at(static_cast<std::size_t>(index)).data;
            SendMessageA(GetParent(list), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        }
    }
    EndPaint(list, &ps);
    return 0;
}

// A fixed owner-drawn list asks its parent once how tall its items are.
void measure_items(HWND list, ListBoxState &state, const CREATESTRUCTA &create)
{
    if (!(create.style & LBS_OWNERDRAWFIXED))
        return;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTBOX;
    // For a child window hMenu carries the control's identifier, not a menu.
    measure.CtlID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(create.hMenu));
    measure.itemWidth = static_cast<UINT>(create.cx);
    // The default goes in as a proposal, so a parent that leaves WM_MEASUREITEM unanswered keeps
    // it. An answer of 0 is refused below, because rows are found by dividing by the height.
    measure.itemHeight = state.item_height;
    SendMessageA(create.hwndParent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    if (measure.itemHeight > 0)
        state.item_height = measure.itemHeight;
}

LRESULT focus_changed(HWND list, ListBoxState &state, bool focused)
{
    // Set before the repaint and the notification, so items drawn from then on show the right
    // focus state.
    state.focused = focused;
    repaint(list);
    notify_parent(list, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

LRESULT double_click(HWND list, ListBoxState &state, LPARAM point)
{
    // The first click of the pair has already made the choice through WM_LBUTTONDOWN, so this one
    // just reports, and a double click below the last item reports nothing.
    if (item_at(list, state, point) && (style_of(list) & LBS_NOTIFY))
        notify_parent(list, LBN_DBLCLK);
    return 0;
}

LRESULT handle(HWND list, ListBoxState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        return set_font(list, state.font, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_CREATE:
        // Asked before CreateWindow returns, so its caller finds the height settled. Answering 0
        // lets the creation go on.
        measure_items(list, state, *reinterpret_cast<const CREATESTRUCTA *>(lParam));
        return 0;
    case LB_ADDSTRING:
        return add_item(list, state, lParam);
    case LB_INSERTSTRING:
        return insert_item(list, state, wParam, lParam);
    case LB_DELETESTRING:
        return delete_item(list, state, wParam);
    case LB_RESETCONTENT:
        return reset(list, state);
    case LB_GETCOUNT:
        return static_cast<LRESULT>(state.list.size());
    case LB_GETTEXT:
        return answer_text(state.list, wParam, lParam);
    case LB_GETTEXTLEN:
        return answer_text_length(state.list, wParam);
    case LB_SETCURSEL:
        return set_current(list, state, wParam);
    case LB_GETCURSEL:
        return get_current(list, state);
    case LB_FINDSTRING:
        return answer_find(state.list, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
        return answer_find(state.list, wParam, lParam, true);
    case LB_SELECTSTRING:
        return select_string(list, state, wParam, lParam);
    case LB_SETITEMDATA:
        return answer_set_data(state.list, wParam, lParam);
    case LB_GETITEMDATA:
        return answer_data(state.list, wParam);
    case LB_GETTOPINDEX:
        return state.top;
    case LB_SETTOPINDEX:
        return set_top(list, state, wParam);
    case LB_SETSEL:
        return set_selection(list, state, wParam, lParam);
    case LB_GETSEL:
        return get_selected(list, state, wParam);
    case LB_GETSELCOUNT:
        return selection_count(list, state);
    case LB_GETSELITEMS:
        return selected_items(list, state, wParam, lParam);
    case LB_GETCARETINDEX:
        return state.caret;
    case LB_GETITEMHEIGHT:
        return state.item_height;
    case LB_SETITEMHEIGHT:
        // The floor of 1 keeps the divisions by the row height from dividing by zero.
        state.item_height = std::max<UINT>(1, LOWORD(lParam));
        repaint(list);
        return LB_OKAY;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        click(list, state, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        return double_click(list, state, lParam);
    case WM_KEYDOWN:
        press_key(list, state, wParam);
        return 0;
    case WM_CHAR:
        type_character(list, state, static_cast<char>(wParam));
        return 0;
    case WM_SETFOCUS:
        return focus_changed(list, state, true);
    case WM_KILLFOCUS:
        return focus_changed(list, state, false);
    case WM_PAINT:
        return paint(list, state);
    default:
        return DefWindowProcA(list, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; without it the second click would come as
// another WM_LBUTTONDOWN and LBN_DBLCLK would not be sent.
const SystemClass list_box_class{"ListBox", CS_DBLCLKS | CS_PARENTDC, control_procedure<ListBoxState, handle>};

} // namespace win32::ui
