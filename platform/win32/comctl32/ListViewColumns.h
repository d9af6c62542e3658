// A list view's columns, kept by its header: LVCOLUMN's fields are the header item's, and the
// list remembers which sub-item each column shows.
#pragma once

#include "win32/comctl32/ListView.h"

namespace comctl {

void make_header(HWND list, ListViewState &state, const CREATESTRUCTA &create);
void fit_header(HWND list, const ListViewState &state);
void follow_extended_style(const ListViewState &state);

LRESULT insert_column(HWND list, ListViewState &state, WPARAM index, const LVCOLUMNA *given);
LRESULT delete_column(HWND list, ListViewState &state, WPARAM index);
LRESULT get_column(const ListViewState &state, WPARAM index, LVCOLUMNA *asked);
LRESULT set_column(HWND list, ListViewState &state, WPARAM index, const LVCOLUMNA *given);
LRESULT get_column_width(const ListViewState &state, WPARAM index);
LRESULT set_column_width(HWND list, ListViewState &state, WPARAM index, int width);

// WM_NOTIFY from the header: passed on to the parent, whose answer stands; a click on a heading
// becomes LVN_COLUMNCLICK, a double click on a divider fits the column to its texts.
LRESULT header_notified(HWND list, ListViewState &state, NMHDR *note);

} // namespace comctl
