// SysListView32's state and the parts of the control that share it. The control shows report
// view: rows of items, each with its sub-items' texts, under a SysHeader32 child that keeps the
// columns' headings, widths and order; the list keeps which sub-item each column shows.
#pragma once

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

namespace comctl {

// A row of the dialog font with room above and below.
constexpr int default_row_height = 17;
constexpr int label_margin = 6;

struct ListItem {
    // The label first, then each sub-item's text; the parent gives those marked as callbacks.
    std::vector<std::string> texts;
    std::vector<bool> text_callbacks;
    std::vector<int> images; // the label's image first; sub-items' with LVS_EX_SUBITEMIMAGES
    LPARAM data = 0;
    UINT state = 0;
    int indent = 0;

    const std::string &text(int sub_item) const;
    bool text_callback(int sub_item) const;
    int image(int sub_item) const;
};

struct ListViewState {
    std::vector<ListItem> items;
    std::vector<int> column_sub_items; // by column index
    HWND header = nullptr;
    HIMAGELIST images[3] = {};
    DWORD ex_style = 0;
    HFONT font = nullptr;
    COLORREF background = CLR_DEFAULT;
    COLORREF text_colour = CLR_DEFAULT;
    COLORREF text_background = CLR_DEFAULT;
    int top = 0;
    int row_height = default_row_height;
    int selection_mark = -1;
    bool redraw = true;
    bool focused = false;
    // Where the last button went down, so its release knows whom to tell.
    std::optional<int> pressed_item;

    bool holds(INT_PTR index) const { return index >= 0 && static_cast<std::size_t>(index) < items.size(); }
    int count() const { return static_cast<int>(items.size()); }
};

// The peer and the window are told the control looks different, unless redrawing is held off.
void list_changed(HWND list, const ListViewState &state);

// Geometry, in client coordinates: the header's height, rows under it from the top row.
int header_bottom(HWND list, const ListViewState &state);
int header_height_of(const ListViewState &state);
int rows_per_page(HWND list, const ListViewState &state);
int column_count(const ListViewState &state);
RECT column_rect(const ListViewState &state, int column);
RECT item_rect(HWND list, const ListViewState &state, int index, int part);
RECT sub_item_rect(HWND list, const ListViewState &state, int index, int column, int part);
LRESULT hit_test(HWND list, const ListViewState &state, LVHITTESTINFO &info, bool sub_items);
bool ensure_visible(HWND list, ListViewState &state, int index, bool partial_ok);
void scroll_rows(HWND list, ListViewState &state, int rows);

// State changes, told to the parent as LVN_ITEMCHANGING (which may refuse them) and
// LVN_ITEMCHANGED; false when refused or the item went meanwhile.
bool change_state(HWND list, ListViewState &state, int index, UINT new_state, UINT mask);
// The one item selected and focused, every other let go.
void select_only(HWND list, ListViewState &state, int index);
LRESULT send_notify(HWND list, UINT code, void *note);
NMLISTVIEW list_note(int item, int sub_item = 0);

LRESULT list_mouse(HWND list, ListViewState &state, UINT message, WPARAM keys, LPARAM point);
void list_key(HWND list, ListViewState &state, WPARAM key);
LRESULT paint_list(HWND list, ListViewState &state, HDC given);

} // namespace comctl
