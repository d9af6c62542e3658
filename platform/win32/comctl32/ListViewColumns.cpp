/*
 * Keeps the list's columns by driving a child header control, which holds each heading, width,
 * format and place, while the list's state holds only the sub-item each column shows. Column
 * requests are translated into header items and sent on, and answers are translated back. The
 * header and column_sub_items must have the same columns in the same index order, so the list's
 * side is changed only after the header has accepted. Notes from the header come back through
 * header_notified, which lets the parent answer before the list acts.
 */
#include "win32/comctl32/ListViewColumns.h"

#include "win32/comctl32/Header.h"
#include "win32/user32/controls/Control.h"

#include <algorithm>

using namespace win32::ui;

namespace comctl {
namespace {

// Added once to a measured text width, as room around the text.
constexpr int autosize_margin = 12;

// The first column always shows its texts from the left, whatever format it is given.
int header_format(int column, int format)
{
    int justify = column == 0 ? LVCFMT_LEFT : format & LVCFMT_JUSTIFYMASK;
    // HDF_STRING is always set, as a heading is text even when it also has an image. The justify
    // bits have the same values for list and header, so they carry over unchanged.
    int flags = justify | HDF_STRING;
    if (format & LVCFMT_IMAGE)
        flags |= HDF_IMAGE;
    if (format & LVCFMT_BITMAP_ON_RIGHT)
        flags |= HDF_BITMAP_ON_RIGHT;
    return flags;
}

// The way back from header_format. HDF_STRING is left out, being the header's own flag and not
// part of what the program gave.
int list_format(int header_flags)
{
    int format = header_flags & HDF_JUSTIFYMASK;
    if (header_flags & HDF_IMAGE)
        format |= LVCFMT_IMAGE;
    if (header_flags & HDF_BITMAP_ON_RIGHT)
        format |= LVCFMT_BITMAP_ON_RIGHT;
    return format;
}

// Copies only the members the program marked as valid, so a later HDM_SETITEMA leaves the others
// alone. LVCF_SUBITEM has no counterpart in the header and is left to the callers. The text
// pointer is borrowed, not copied.
HDITEMA header_item_of(int column, const LVCOLUMNA &given)
{
    HDITEMA item{};
    if (given.mask & LVCF_FMT) {
        item.mask |= HDI_FORMAT;
        item.fmt = header_format(column, given.fmt);
    }
    if (given.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = given.cx;
    }
    if (given.mask & LVCF_TEXT) {
        item.mask |= HDI_TEXT;
        item.pszText = given.pszText;
    }
    if (given.mask & LVCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = given.iImage;
    }
    if (given.mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = given.iOrder;
    }
    return item;
}

// The index is unsigned, so a negative one arrives as a huge number and fails the same test.
bool holds_column(const ListViewState &state, WPARAM index)
{
    return index < state.column_sub_items.size();
}

// Measured on a memory device context with the list's font, as the screen would show it.
int text_width(HWND list, const ListViewState &state, const std::string &text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The font must be out of the device context before that is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// Needs a valid column, as the lookup is unchecked. Texts up to 80 wide with a 16-pixel image give
// 80 + 16 + 12 = 108.
int widest_text(HWND list, const ListViewState &state, int column)
{
    int sub_item = state.column_sub_items[static_cast<std::size_t>(column)];
    int widest = 0;
    for (const ListItem &item : state.items)
        widest = std::max(widest, text_width(list, state, item.text(sub_item)));
    int image_width = 0, image_height = 0;
    // Only the label, sub-item 0, gets room for the small image.
    if (sub_item == 0 && ImageList_GetIconSize(state.images[LVSIL_SMALL], &image_width, &image_height))
        widest += image_width;
    return widest + autosize_margin;
}

std::string heading_of(const ListViewState &state, int column)
{
    // Zeroed first, so a header that gives no text reads as an empty heading.
    char text[260] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(state.header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return text;
}

// LVSCW_AUTOSIZE_USEHEADER gives the last column what is left of the client area.
int fitted_width(HWND list, const ListViewState &state, int column, int asked)
{
    int width = widest_text(list, state, column);
    if (asked != LVSCW_AUTOSIZE_USEHEADER)
        return width;
    width = std::max(width, text_width(list, state, heading_of(state, column)) + autosize_margin);
    int last_place = column_count(state) - 1;
    // The last place is a matter of display order, which dragging can change, so the header is
    // asked which column stands there. If that column starts at 250 in a client area 400 wide, it
    // gets at least 150.
    if (SendMessageA(state.header, HDM_ORDERTOINDEX, static_cast<WPARAM>(last_place), 0) == column) {
        RECT client{};
        GetClientRect(list, &client);
        width = std::max(width, static_cast<int>(client.right - column_rect(state, column).left));
    }
    return width;
}

} // namespace

// Without HDS_BUTTONS the headings cannot be clicked, which is what LVS_NOSORTHEADER asks for. A
// hidden header is still created, because the columns are kept in it. On failure state.header is
// null, and the caller has to check.
void make_header(HWND list, ListViewState &state, const CREATESTRUCTA &create)
{
    DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(create.style & LVS_NOCOLUMNHEADER))
        style |= WS_VISIBLE;
    if (!(create.style & LVS_NOSORTHEADER))
        style |= HDS_BUTTONS;
    state.header = CreateWindowExA(0, WC_HEADERA, nullptr, style, 0, 0, create.cx, header_height, list, nullptr,
                                   nullptr, nullptr);
}

void fit_header(HWND list, const ListViewState &state)
{
    RECT client{};
    GetClientRect(list, &client);
    MoveWindow(state.header, 0, 0, client.right, header_height, TRUE);
}

void follow_extended_style(const ListViewState &state)
{
    // The style is read back and only the one bit changed, so that the choices made in make_header
    // stay.
    auto style = static_cast<DWORD>(GetWindowLongPtrA(state.header, GWL_STYLE));
    style = (state.ex_style & LVS_EX_HEADERDRAGDROP) ? style | HDS_DRAGDROP : style & ~static_cast<DWORD>(HDS_DRAGDROP);
    SetWindowLongPtrA(state.header, GWL_STYLE, static_cast<LONG_PTR>(style));
}

LRESULT insert_column(HWND list, ListViewState &state, WPARAM where, const LVCOLUMNA *given)
{
    auto asked = static_cast<INT_PTR>(where);
    if (!given || asked < 0)
        return -1;
    // A place past the end means the end: 10 in a list of three columns becomes 3.
    auto column = static_cast<int>(std::min(static_cast<std::size_t>(asked), state.column_sub_items.size()));
    HDITEMA item = header_item_of(column, *given);
    // A column given without a format still needs HDF_STRING for its heading to show.
    if (!(item.mask & HDI_FORMAT)) {
        item.mask |= HDI_FORMAT;
        item.fmt = HDF_LEFT | HDF_STRING;
    }
    auto made = SendMessageA(state.header, HDM_INSERTITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    if (made < 0)
        return -1;
    // Unless told otherwise, a column shows the sub-item with its own index.
    int sub_item = (given->mask & LVCF_SUBITEM) ? given->iSubItem : column;
    state.column_sub_items.insert(state.column_sub_items.begin() + column, sub_item);
    list_changed(list, state);
    return column;
}

LRESULT delete_column(HWND list, ListViewState &state, WPARAM index)
{
    // The index is checked first, and the entry below is erased only once the header has deleted
    // its own.
    if (!holds_column(state, index) || !SendMessageA(state.header, HDM_DELETEITEM, index, 0))
        return FALSE;
    state.column_sub_items.erase(state.column_sub_items.begin() + static_cast<std::ptrdiff_t>(index));
    list_changed(list, state);
    return TRUE;
}

LRESULT get_column(const ListViewState &state, WPARAM index, LVCOLUMNA *asked)
{
    if (!asked || !holds_column(state, index))
        return FALSE;
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_WIDTH | HDI_ORDER | HDI_IMAGE;
    // The header writes the text straight into the caller's buffer, within the size the caller
    // gave.
    if (asked->mask & LVCF_TEXT) {
        item.mask |= HDI_TEXT;
        item.pszText = asked->pszText;
        item.cchTextMax = asked->cchTextMax;
    }
    SendMessageA(state.header, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    if (asked->mask & LVCF_FMT)
        asked->fmt = list_format(item.fmt);
    if (asked->mask & LVCF_WIDTH)
        asked->cx = item.cxy;
    if (asked->mask & LVCF_SUBITEM)
        asked->iSubItem = state.column_sub_items[index];
    if (asked->mask & LVCF_IMAGE)
        asked->iImage = item.iImage;
    if (asked->mask & LVCF_ORDER)
        asked->iOrder = item.iOrder;
    return TRUE;
}

LRESULT set_column(HWND list, ListViewState &state, WPARAM index, const LVCOLUMNA *given)
{
    if (!given || !holds_column(state, index))
        return FALSE;
    HDITEMA item = header_item_of(static_cast<int>(index), *given);
    // With only LVCF_SUBITEM given there is nothing for the header, and the message is skipped. If
    // the header refuses, the sub-item stays as it was too.
    if (item.mask && !SendMessageA(state.header, HDM_SETITEMA, index, reinterpret_cast<LPARAM>(&item)))
        return FALSE;
    if (given->mask & LVCF_SUBITEM)
        state.column_sub_items[index] = given->iSubItem;
    list_changed(list, state);
    return TRUE;
}

LRESULT get_column_width(const ListViewState &state, WPARAM index)
{
    if (!holds_column(state, index))
        return 0;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    SendMessageA(state.header, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return item.cxy;
}

LRESULT set_column_width(HWND list, ListViewState &state, WPARAM index, int width)
{
    if (!holds_column(state, index))
        return FALSE;
    // The two special widths are negative, so they are resolved before other negative widths are
    // refused.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = fitted_width(list, state, static_cast<int>(index), width);
    else if (width < 0)
        return FALSE;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    if (!SendMessageA(state.header, HDM_SETITEMA, index, reinterpret_cast<LPARAM>(&item)))
        return FALSE;
    list_changed(list, state);
    return TRUE;
}

LRESULT header_notified(HWND list, ListViewState &state, NMHDR *note)
{
    HWND parent = GetParent(list);
    LRESULT answer = parent ? SendMessageA(parent, WM_NOTIFY, note->idFrom, reinterpret_cast<LPARAM>(note)) : 0;
    // The parent may have destroyed the list while answering, and the state with it, so neither is
    // touched after that.
    if (!IsWindow(list))
        return answer;
    auto *header_note = reinterpret_cast<NMHEADERA *>(note);
    switch (note->code) {
    case HDN_ITEMCLICKA: {
        // A column click concerns no item, hence -1; the column's index goes in the sub-item.
        NMLISTVIEW click = list_note(-1, header_note->iItem);
        send_notify(list, LVN_COLUMNCLICK, &click);
        break;
    }
    case HDN_DIVIDERDBLCLICKA:
        // A parent that answers other than zero has dealt with the double click itself, and the
        // width is left alone.
        if (!answer)
            set_column_width(list, state, static_cast<WPARAM>(header_note->iItem), LVSCW_AUTOSIZE);
        break;
    case HDN_ITEMCHANGEDA:
    case HDN_ENDDRAG:
        list_changed(list, state);
        break;
    default:
        break;
    }
    // The parent's answer goes back to the header, which may act on it.
    return answer;
}

} // namespace comctl
