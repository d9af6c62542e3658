// The item messages of a list view, each answering as Windows does: -1, FALSE or 0 for an item
// or sub-item out of range.
#pragma once

#include "win32/comctl32/ListView.h"

namespace comctl {

LRESULT insert_item(HWND list, ListViewState &state, const LVITEMA *given);
LRESULT set_item(HWND list, ListViewState &state, const LVITEMA *given);
LRESULT get_item(HWND list, ListViewState &state, LVITEMA *asked);
LRESULT set_item_text(HWND list, ListViewState &state, WPARAM index, const LVITEMA *given);
LRESULT get_item_text(HWND list, ListViewState &state, WPARAM index, LVITEMA *asked);
LRESULT delete_item(HWND list, ListViewState &state, WPARAM index);
LRESULT delete_all_items(HWND list, ListViewState &state);
LRESULT get_next_item(const ListViewState &state, WPARAM start, LPARAM flags);
LRESULT find_item(const ListViewState &state, WPARAM start, const LVFINDINFOA *find);
LRESULT sort_items(HWND list, ListViewState &state, WPARAM context, PFNLVCOMPARE compare);
LRESULT set_item_state(HWND list, ListViewState &state, WPARAM index, const LVITEMA *given);
LRESULT get_item_state(const ListViewState &state, WPARAM index, LPARAM mask);
LRESULT selected_count(const ListViewState &state);

} // namespace comctl
