// SysListView32 in report view: its messages, and the parts of a window's life it answers
// itself. Items, columns, geometry, states, input and painting lie in the files beside this.
#include "win32/comctl32/ListView.h"

#include "win32/comctl32/ListViewColumns.h"
#include "win32/comctl32/ListViewItems.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <algorithm>
#include <utility>

using namespace win32::ui;
using namespace comctl;

namespace {

// Rows scrolled for one notch of the wheel.
constexpr int wheel_rows = 3;

// A fixed owner-drawn list asks its parent how tall its rows are when it is made, whenever its
// size changes and when its font is set, so that a program may have it ask again.
void measure_rows(HWND list, ListViewState &state)
{
    if (!(style_of(list) & LVS_OWNERDRAWFIXED))
        return;
    RECT client{};
    GetClientRect(list, &client);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTVIEW;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
    measure.itemWidth = static_cast<UINT>(client.right);
    // The current height goes in as the starting value, so a parent that leaves the structure
    // alone changes nothing.
    measure.itemHeight = static_cast<UINT>(state.row_height);
    SendMessageA(GetParent(list), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    // A height of zero is ignored, since LVM_SCROLL divides by row_height. An unchanged height
    // skips the redraw.
    if (measure.itemHeight > 0 && static_cast<int>(measure.itemHeight) != state.row_height) {
        state.row_height = static_cast<int>(measure.itemHeight);
        list_changed(list, state);
    }
}

// The header is made first because columns, their widths and their order are kept there, and
// measuring may already report a changed list. Returning -1 from WM_CREATE makes the creation of
// the window fail.
LRESULT create(HWND list, ListViewState &state, const CREATESTRUCTA &create)
{
    make_header(list, state, create);
    if (!state.header)
        return -1;
    measure_rows(list, state);
    return 0;
}

// The list lets its image lists go with it unless told they are shared.
void destroy(HWND list, ListViewState &state)
{
    // Items go in either case; the shared style below spares only the image lists.
    delete_all_items(list, state);
    if (style_of(list) & LVS_SHAREIMAGELISTS)
        return;
    // Each slot is emptied as its list is destroyed, so no handle to a destroyed list stays in the
    // state.
    for (HIMAGELIST &images : state.images)
        if (images)
            ImageList_Destroy(std::exchange(images, nullptr));
}

// Swaps one of the three image lists and returns the one it replaces. The replaced list is not
// destroyed here, so it is the caller's from then on, while the new one falls under the rule in
// destroy.
LRESULT set_image_list(HWND list, ListViewState &state, WPARAM kind, LPARAM given)
{
    // LVSIL_STATE is the last index of the images array. WPARAM is unsigned, so a negative kind
    // arrives as a huge number and is turned away here too.
    if (kind > LVSIL_STATE)
        return 0;
    HIMAGELIST previous = std::exchange(state.images[kind], reinterpret_cast<HIMAGELIST>(given));
    int width = 0, height = 0;
    // Small images set the row height, with one pixel to spare: a 16-pixel image keeps the default
    // 17, a 32-pixel one gives 33. An owner-drawn list is left out because its parent has settled
    // the height in measure_rows.
    if (kind == LVSIL_SMALL && !(style_of(list) & LVS_OWNERDRAWFIXED) &&
        ImageList_GetIconSize(state.images[kind], &width, &height))
        state.row_height = std::max(default_row_height, height + 1);
    list_changed(list, state);
    return reinterpret_cast<LRESULT>(previous);
}

// Uses the same bound as set_image_list, so that a kind outside the array reads as no list.
LRESULT image_list(const ListViewState &state, WPARAM kind)
{
    return kind <= LVSIL_STATE ? reinterpret_cast<LRESULT>(state.images[kind]) : 0;
}

// A zero mask changes every extended style bit.
LRESULT set_extended_style(HWND list, ListViewState &state, WPARAM mask, LPARAM style)
{
    DWORD previous = state.ex_style;
    DWORD bits = mask ? static_cast<DWORD>(mask) : ~DWORD{0};
    // Bits outside the mask keep their old value. With 0x21 set, a mask of 0x20 and a style of 0
    // leave 0x01.
    state.ex_style = (state.ex_style & ~bits) | (static_cast<DWORD>(style) & bits);
    // Must come after ex_style is stored, because the header's drag-and-drop style is worked out
    // from the new value.
    follow_extended_style(state);
    list_changed(list, state);
    return previous;
}

// A colour the program left at CLR_DEFAULT is the system's.
LRESULT colour_or(COLORREF kept, int system_colour)
{
    return kept == CLR_DEFAULT ? GetSysColor(system_colour) : kept;
}

// The kept reference is one of the state's own colour members, so the new value is in place before
// list_changed is told. CLR_DEFAULT may be stored as well and puts the system colour back for the
// getters.
LRESULT set_colour(HWND list, const ListViewState &state, COLORREF &kept, LPARAM colour)
{
    kept = static_cast<COLORREF>(colour);
    list_changed(list, state);
    return TRUE;
}

// The caller's rectangle is both question and answer: its left member names the wanted part on the
// way in, and the whole rectangle is overwritten on the way out. A failed call leaves it
// untouched.
LRESULT item_rect_of(HWND list, const ListViewState &state, WPARAM index, LPARAM out)
{
    if (!state.holds(static_cast<INT_PTR>(index)) || out == 0)
        return FALSE;
    auto &rect = *reinterpret_cast<RECT *>(out);
    // Only the four parts from LVIR_BOUNDS (0) to LVIR_SELECTBOUNDS (3) are let through to
    // item_rect.
    if (rect.left < LVIR_BOUNDS || rect.left > LVIR_SELECTBOUNDS)
        return FALSE;
    rect = item_rect(list, state, static_cast<int>(index), rect.left);
    return TRUE;
}

// The column goes in the rectangle's top, the part in its left, as Windows has them.
LRESULT sub_item_rect_of(HWND list, const ListViewState &state, WPARAM index, LPARAM out)
{
    if (!state.holds(static_cast<INT_PTR>(index)) || out == 0)
        return FALSE;
    auto &rect = *reinterpret_cast<RECT *>(out);
    // The column is checked against the columns there are, and the parts stop at LVIR_LABEL, one
    // short of what item_rect_of takes.
    if (rect.top < 0 || rect.top >= column_count(state) || rect.left < LVIR_BOUNDS || rect.left > LVIR_LABEL)
        return FALSE;
    rect = sub_item_rect(list, state, static_cast<int>(index), rect.top, rect.left);
    return TRUE;
}

// Serves both hit-test messages. The caller's structure is passed by reference, so whatever
// hit_test fills in lands there directly; without a structure the answer is -1, no item.
LRESULT hit_test_of(HWND list, const ListViewState &state, LPARAM asked, bool sub_items)
{
    if (asked == 0)
        return -1;
    return hit_test(list, state, *reinterpret_cast<LVHITTESTINFO *>(asked), sub_items);
}

// The order of the columns lives in the header alone, so the count and the array go there
// unchanged and the list keeps no copy that could fall out of step.
LRESULT order_array(const ListViewState &state, UINT message, WPARAM count, LPARAM array)
{
    return SendMessageA(state.header, message, count, array);
}

LRESULT set_selection_mark(ListViewState &state, LPARAM mark)
{
    int previous = state.selection_mark;
    // An index that names no item clears the mark to -1 instead of being kept, so 7 in a list of
    // five items stores -1.
    state.selection_mark = state.holds(mark) ? static_cast<int>(mark) : -1;
    return previous;
}

// Every request is turned into a number of rows relative to the present top row, negative for up,
// because scroll_rows moves by a difference and not to a position.
LRESULT vertical_scroll(HWND list, ListViewState &state, WPARAM request)
{
    int page = rows_per_page(list, state);
    switch (LOWORD(request)) {
    case SB_LINEUP:
        scroll_rows(list, state, -1);
        break;
    case SB_LINEDOWN:
        scroll_rows(list, state, 1);
        break;
    case SB_PAGEUP:
        scroll_rows(list, state, -page);
        break;
    case SB_PAGEDOWN:
        scroll_rows(list, state, page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb gives the wanted top row itself, so the present one is taken off: with row 10
        // on top and the thumb at 25 the list moves 15 rows.
        scroll_rows(list, state, static_cast<int>(HIWORD(request)) - state.top);
        break;
    case SB_TOP:
        // The whole item count is at least as far as any list can need to move, so the distance to
        // the end is not worked out here; SB_BOTTOM does the same downwards.
        scroll_rows(list, state, -state.count());
        break;
    case SB_BOTTOM:
        scroll_rows(list, state, state.count());
        break;
    default:
        break;
    }
    return 0;
}

LRESULT wheel(HWND list, ListViewState &state, WPARAM turn)
{
    // The turn is signed and in the high word. A turn of 120 is one notch away from the user and
    // gives -3 rows, upwards; -240 gives 6 rows down.
    int notches = static_cast<SHORT>(HIWORD(turn)) / WHEEL_DELTA;
    scroll_rows(list, state, -notches * wheel_rows);
    return 0;
}

LRESULT focus_changed(HWND list, ListViewState &state, bool focused)
{
    // Set before the parent is notified, so that a message it sends back while answering already
    // finds the new focus state. The redraw follows because painting may depend on it.
    state.focused = focused;
    NMHDR note{};
    send_notify(list, focused ? NM_SETFOCUS : NM_KILLFOCUS, &note);
    list_changed(list, state);
    return 0;
}

// A typed character selects the next item whose label starts with it.
LRESULT type_character(HWND list, ListViewState &state, WPARAM typed)
{
    // Control characters and the space select nothing, and a value over 0xff does not fit the
    // one-byte text searched for.
    if (typed <= ' ' || typed > 0xff)
        return 0;
    char text[2] = {static_cast<char>(typed), '\0'};
    LVFINDINFOA find{};
    find.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    find.psz = text;
    // The search starts from the focused item, or from -1 when none has the focus. Together with
    // LVFI_WRAP this lets repeated typing of one letter step through the matching items and start
    // over.
    auto from = static_cast<WPARAM>(get_next_item(state, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    LRESULT found = find_item(state, from, &find);
    if (found >= 0) {
        select_only(list, state, static_cast<int>(found));
        // The mark follows the new selection, as the item found is now the only one selected.
        state.selection_mark = static_cast<int>(found);
        ensure_visible(list, state, static_cast<int>(found), false);
    }
    return 0;
}

LRESULT notified(HWND list, ListViewState &state, WPARAM id, LPARAM note)
{
    auto *header = reinterpret_cast<NMHDR *>(note);
    // The sender's window decides, not the id: only notes from the list's own header get the
    // column handling, and the rest take the default path.
    if (header && header->hwndFrom == state.header)
        return header_notified(list, state, header);
    return DefWindowProcA(list, WM_NOTIFY, id, note);
}

// The header's owner-drawn items and context menu are the list's parent's to answer.
LRESULT pass_to_parent(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(list);
    // A list without a parent answers 0, as nobody is there to handle the message.
    return parent ? SendMessageA(parent, message, wParam, lParam) : 0;
}

// The last link of the chain that starts in handle: what is not about items here is no message of
// the control at all and goes to DefWindowProcA.
LRESULT item_messages(HWND list, ListViewState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_GETITEMCOUNT:
        return state.count();
    case LVM_INSERTITEMA:
        return insert_item(list, state, reinterpret_cast<const LVITEMA *>(lParam));
    case LVM_SETITEMA:
        return set_item(list, state, reinterpret_cast<const LVITEMA *>(lParam));
    case LVM_GETITEMA:
        return get_item(list, state, reinterpret_cast<LVITEMA *>(lParam));
    case LVM_SETITEMTEXTA:
        return set_item_text(list, state, wParam, reinterpret_cast<const LVITEMA *>(lParam));
    case LVM_GETITEMTEXTA:
        return get_item_text(list, state, wParam, reinterpret_cast<LVITEMA *>(lParam));
    case LVM_DELETEITEM:
        return delete_item(list, state, wParam);
    case LVM_DELETEALLITEMS:
        return delete_all_items(list, state);
    case LVM_GETNEXTITEM:
        return get_next_item(state, wParam, lParam);
    case LVM_FINDITEMA:
        return find_item(state, wParam, reinterpret_cast<const LVFINDINFOA *>(lParam));
    case LVM_SORTITEMS:
        return sort_items(list, state, wParam, reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_SETITEMSTATE:
        return set_item_state(list, state, wParam, reinterpret_cast<const LVITEMA *>(lParam));
    case LVM_GETITEMSTATE:
        return get_item_state(state, wParam, lParam);
    case LVM_GETSELECTEDCOUNT:
        return selected_count(state);
    case LVM_GETSELECTIONMARK:
        return state.selection_mark;
    case LVM_SETSELECTIONMARK:
        return set_selection_mark(state, lParam);
    default:
        return DefWindowProcA(list, message, wParam, lParam);
    }
}

LRESULT column_messages(HWND list, ListViewState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_INSERTCOLUMNA:
        return insert_column(list, state, wParam, reinterpret_cast<const LVCOLUMNA *>(lParam));
    case LVM_DELETECOLUMN:
        return delete_column(list, state, wParam);
    case LVM_GETCOLUMNA:
        return get_column(state, wParam, reinterpret_cast<LVCOLUMNA *>(lParam));
    case LVM_SETCOLUMNA:
        return set_column(list, state, wParam, reinterpret_cast<const LVCOLUMNA *>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return get_column_width(state, wParam);
    case LVM_SETCOLUMNWIDTH:
        // The width is the low word, sign-extended so that the special negative values survive:
        // 0xFFFE becomes -2, LVSCW_AUTOSIZE_USEHEADER. Read as unsigned it would be a width of
        // 65534.
        return set_column_width(list, state, wParam, static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(state.header);
    case LVM_SETCOLUMNORDERARRAY:
        return order_array(state, HDM_SETORDERARRAY, wParam, lParam);
    case LVM_GETCOLUMNORDERARRAY:
        return order_array(state, HDM_GETORDERARRAY, wParam, lParam);
    default:
        return item_messages(list, state, message, wParam, lParam);
    }
}

// Second in the chain, after handle. Each of these functions answers its own group of messages and
// hands the others on, so a new message belongs in exactly one of them; an earlier case hides a
// later one.
LRESULT view_messages(HWND list, ListViewState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_GETBKCOLOR:
        return colour_or(state.background, COLOR_WINDOW);
    case LVM_SETBKCOLOR:
        return set_colour(list, state, state.background, lParam);
    case LVM_GETTEXTCOLOR:
        return colour_or(state.text_colour, COLOR_WINDOWTEXT);
    case LVM_SETTEXTCOLOR:
        return set_colour(list, state, state.text_colour, lParam);
    case LVM_GETTEXTBKCOLOR:
        return colour_or(state.text_background, COLOR_WINDOW);
    case LVM_SETTEXTBKCOLOR:
        return set_colour(list, state, state.text_background, lParam);
    case LVM_SETIMAGELIST:
        return set_image_list(list, state, wParam, lParam);
    case LVM_GETIMAGELIST:
        return image_list(state, wParam);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return set_extended_style(list, state, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return state.ex_style;
    case LVM_GETITEMRECT:
        return item_rect_of(list, state, wParam, lParam);
    case LVM_GETSUBITEMRECT:
        return sub_item_rect_of(list, state, wParam, lParam);
    case LVM_HITTEST:
        return hit_test_of(list, state, lParam, false);
    case LVM_SUBITEMHITTEST:
        return hit_test_of(list, state, lParam, true);
    case LVM_ENSUREVISIBLE:
        return ensure_visible(list, state, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam != 0);
    case LVM_SCROLL:
        // The distance comes in pixels and is cut to whole rows, since the list scrolls by rows
        // only: 40 pixels at a height of 17 are 2 rows. This needs row_height to be other than
        // zero.
        scroll_rows(list, state, static_cast<int>(lParam) / state.row_height);
        return TRUE;
    case LVM_GETTOPINDEX:
        return state.top;
    case LVM_GETCOUNTPERPAGE:
        return rows_per_page(list, state);
    case LVM_UPDATE:
    case LVM_REDRAWITEMS:
        // The items named in the message are not looked at; the whole list counts as changed.
        list_changed(list, state);
        return TRUE;
    default:
        return column_messages(list, state, message, wParam, lParam);
    }
}

// Entry point for the control's messages, with the state belonging to this window. Window messages
// are answered here, and the rest runs through view_messages, column_messages and item_messages in
// turn.
LRESULT handle(HWND list, ListViewState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return create(list, state, *reinterpret_cast<const CREATESTRUCTA *>(lParam));
    case WM_DESTROY:
        destroy(list, state);
        return 0;
    case WM_SIZE:
        // The header is fitted to the new width before the rows are measured, as a new row height
        // reports the list as changed.
        fit_header(list, state);
        measure_rows(list, state);
        return 0;
    case WM_SETFONT:
        // Only the handle is kept, and destroy does not delete it, so the font stays the program's
        // and must outlive its use here. The header gets the same font to match the rows.
        state.font = reinterpret_cast<HFONT>(wParam);
        SendMessageA(state.header, WM_SETFONT, wParam, lParam);
        measure_rows(list, state);
        list_changed(list, state);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SETREDRAW:
        // The flag is set before list_changed, which stays quiet while redrawing is off. Switching
        // it on again therefore shows what changed in the meantime.
        state.redraw = wParam != 0;
        list_changed(list, state);
        return 0;
    case WM_NOTIFY:
        return notified(list, state, wParam, lParam);
    case WM_DRAWITEM:
    case WM_CONTEXTMENU:
        return pass_to_parent(list, message, wParam, lParam);
    case WM_GETDLGCODE:
        // Inside a dialog this keeps the arrow keys and typed characters coming to the list;
        // otherwise the dialog would use them to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        return focus_changed(list, state, true);
    case WM_KILLFOCUS:
        return focus_changed(list, state, false);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return list_mouse(list, state, message, wParam, lParam);
    case WM_KEYDOWN:
        list_key(list, state, wParam);
        return 0;
    case WM_CHAR:
        return type_character(list, state, wParam);
    case WM_VSCROLL:
        return vertical_scroll(list, state, wParam);
    case WM_MOUSEWHEEL:
        return wheel(list, state, wParam);
    case WM_PAINT:
        return paint_list(list, state, reinterpret_cast<HDC>(wParam));
    default:
        return view_messages(list, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

// CS_DBLCLKS is needed for the double-click message that handle passes to list_mouse; without it
// Windows would send a second button-down instead.
const SystemClass list_view_class{WC_LISTVIEWA, CS_DBLCLKS, control_procedure<ListViewState, handle>};

} // namespace win32::ui
