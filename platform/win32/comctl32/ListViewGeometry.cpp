// Where a list view's rows and cells lie in its client area: the header on top, then one row
// per item from the top row down, each column where the header puts its heading.
#include "win32/comctl32/ListView.h"

#include "win32/user32/controls/Control.h"

#include <algorithm>

using namespace win32::ui;

namespace comctl {
namespace {

RECT client_of(HWND list)
{
    RECT client{};
    GetClientRect(list, &client);
    return client;
}

// Zero when ImageList_GetIconSize fails, as it does with no image list set; cells then leave no
// room for an icon or an indent.
int image_width(const ListViewState &state)
{
    int width = 0, height = 0;
    return ImageList_GetIconSize(state.images[LVSIL_SMALL], &width, &height) ? width : 0;
}

// Takes the largest right edge over all columns, not the last column's, because the header may
// show headings in another order than their indexes. With no columns it is 0.
int total_width(const ListViewState &state)
{
    int right = 0;
    for (int column = 0; column < column_count(state); ++column)
        right = std::max(right, static_cast<int>(column_rect(state, column).right));
    return right;
}

// Rows above the top one get a position above the header's lower edge. With a header 20 high, rows
// 16 high and top 3, item 5 starts at 20 + 2 * 16 = 52 and item 2 at 4.
int row_top(HWND list, const ListViewState &state, int index)
{
    return header_bottom(list, state) + (index - state.top) * state.row_height;
}

// The icon and label of a cell within its column: the label's image (and its indent) comes first.
RECT cell_part(const ListViewState &state, const ListItem *item, RECT cell, int sub_item, int part)
{
    bool has_image = sub_item == 0 || (state.ex_style & LVS_EX_SUBITEMIMAGES);
    // The indent counts in image widths and moves only the label's cell: indent 2 with 16-pixel
    // images shifts it by 32.
    int indent = item && sub_item == 0 ? item->indent * image_width(state) : 0;
    // Both edges stop at the cell's right side, so a narrow column cuts the icon and leaves an
    // empty label. In a cell from 0 to 20 with indent 1 and 16-pixel images, the icon is 16 to 20
    // and the label 20 to 20.
    int icon_left = std::min(cell.right, cell.left + indent);
    int icon_right = has_image ? std::min(cell.right, icon_left + image_width(state)) : icon_left;
    switch (part) {
    case LVIR_ICON:
        return {icon_left, cell.top, icon_right, cell.bottom};
    case LVIR_LABEL:
        return {icon_right, cell.top, cell.right, cell.bottom};
    case LVIR_SELECTBOUNDS:
        return {icon_left, cell.top, cell.right, cell.bottom};
    default:
        return cell;
    }
}

bool inside(const RECT &box, POINT point)
{
    // Right and bottom edges are outside, so a point on the border of two neighbouring cells
    // belongs to just one.
    return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

} // namespace

int header_bottom(HWND list, const ListViewState &state)
{
    return (style_of(list) & LVS_NOCOLUMNHEADER) || !state.header ? 0 : header_height_of(state);
}

int header_height_of(const ListViewState &state)
{
    RECT box{};
    GetWindowRect(state.header, &box);
    // The rectangle is in screen coordinates, but only the difference is used, so it needs no
    // conversion.
    return box.bottom - box.top;
}

int rows_per_page(HWND list, const ListViewState &state)
{
    RECT client = client_of(list);
    // Only whole rows count: a client 210 high with a header of 20 and rows of 16 gives 190 / 16 =
    // 11. The minimum of 1 matters to ensure_visible, which with 0 rows would scroll past the item
    // it is to show.
    return std::max(1, static_cast<int>(client.bottom - header_bottom(list, state)) / state.row_height);
}

int column_count(const ListViewState &state)
{
    return static_cast<int>(state.column_sub_items.size());
}

RECT column_rect(const ListViewState &state, int column)
{
    RECT box{};
    SendMessageA(state.header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&box));
    return box;
}

// Parts other than the whole row read the item itself without checking the index, so callers must
// pass one the list holds.
RECT item_rect(HWND list, const ListViewState &state, int index, int part)
{
    int top = row_top(list, state, index);
    RECT row{0, top, total_width(state), top + state.row_height};
    if (part == LVIR_BOUNDS || (part == LVIR_SELECTBOUNDS && (state.ex_style & LVS_EX_FULLROWSELECT)))
        return row;
    RECT first = column_count(state) > 0 ? column_rect(state, 0) : RECT{};
    return cell_part(state, &state.items[static_cast<std::size_t>(index)], {first.left, row.top, first.right, row.bottom},
                     0, part);
}

// Column 0 with LVIR_BOUNDS is the whole row, as Windows answers it.
RECT sub_item_rect(HWND list, const ListViewState &state, int index, int column, int part)
{
    if (column == 0 && part == LVIR_BOUNDS)
        return item_rect(list, state, index, LVIR_BOUNDS);
    int top = row_top(list, state, index);
    RECT box = column_rect(state, column);
    // The column number finds the place in the header, the sub-item number decides about indent
    // and image; the two may differ.
    int sub_item = state.column_sub_items[static_cast<std::size_t>(column)];
    return cell_part(state, &state.items[static_cast<std::size_t>(index)], {box.left, top, box.right, top + state.row_height},
                     sub_item, part);
}

// Without LVS_EX_FULLROWSELECT only the first column's cell is the item; a sub-item hit test
// finds the item in any column.
LRESULT hit_test(HWND list, const ListViewState &state, LVHITTESTINFO &info, bool sub_items)
{
    RECT client = client_of(list);
    info.iItem = -1;
    info.iSubItem = 0;
    info.flags = 0;
    // The outside flags add up: a point above and to the left of the client gets both.
    if (info.pt.y < 0)
        info.flags |= LVHT_ABOVE;
    if (info.pt.y >= client.bottom)
        info.flags |= LVHT_BELOW;
    if (info.pt.x < 0)
        info.flags |= LVHT_TOLEFT;
    if (info.pt.x >= client.right)
        info.flags |= LVHT_TORIGHT;
    int rows_top = header_bottom(list, state);
    // Points on the header must leave here, before the division below: it rounds toward zero, so y
    // 15 under a header of 20 would otherwise count as the top row.
    if (info.flags != 0 || info.pt.y < rows_top) {
        info.flags = info.flags ? info.flags : LVHT_NOWHERE;
        return -1;
    }
    // With a header of 20, rows of 16 and top 3, y 60 gives 3 + 40 / 16 = item 5.
    int index = state.top + (info.pt.y - rows_top) / state.row_height;
    info.flags = LVHT_NOWHERE;
    if (!state.holds(index))
        return -1;
    for (int column = 0; column < column_count(state); ++column) {
        // Asks for label and icon and joins them, since LVIR_BOUNDS for column 0 would be the
        // whole row. The indent to the left of the icon is thereby not part of the item.
        RECT cell = sub_item_rect(list, state, index, column, LVIR_LABEL);
        RECT icon = sub_item_rect(list, state, index, column, LVIR_ICON);
        cell.left = icon.left;
        if (!inside(cell, info.pt))
            continue;
        bool counts = column == 0 || sub_items || (state.ex_style & LVS_EX_FULLROWSELECT);
        if (!counts)
            return -1;
        info.iItem = index;
        info.iSubItem = sub_items ? column : 0;
        info.flags = inside(icon, info.pt) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
        return index;
    }
    return -1;
}

bool ensure_visible(HWND list, ListViewState &state, int index, bool partial_ok)
{
    if (!state.holds(index))
        return false;
    int rows = rows_per_page(list, state);
    RECT client = client_of(list);
    // Only the row right after the last whole one can be partly in view, so only that one may stay
    // where it is.
    bool partly_shown = partial_ok && index == state.top + rows && row_top(list, state, index) < client.bottom;
    int top = state.top;
    if (index < top)
        top = index;
    else if (index >= top + rows && !partly_shown)
        top = index - rows + 1;
    if (top != state.top) {
        state.top = top;
        list_changed(list, state);
    }
    return true;
}

void scroll_rows(HWND list, ListViewState &state, int rows)
{
    // The last page stays full: 100 items at 11 a page stop at top 89. The 0 for short lists also
    // keeps the lower bound of the clamp from passing the upper one.
    int last_top = std::max(0, state.count() - rows_per_page(list, state));
    int top = std::clamp(state.top + rows, 0, last_top);
    if (top != state.top) {
        state.top = top;
        list_changed(list, state);
    }
}

} // namespace comctl
