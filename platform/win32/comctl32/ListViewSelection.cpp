// Items' states as they change: the parent may refuse each change through LVN_ITEMCHANGING and
// hears it made through LVN_ITEMCHANGED. One item at most has the focus, and with
// LVS_SINGLESEL one at most is selected: the item that loses either is told first.
#include "win32/comctl32/ListView.h"

#include "win32/user32/controls/Control.h"

using namespace win32::ui;

namespace comctl {
namespace {

// The items other than `index` that must let go of `bits` for it to take them.
UINT exclusive_bits(HWND list, UINT taken)
{
    UINT bits = taken & LVIS_FOCUSED;
    if (style_of(list) & LVS_SINGLESEL)
        bits |= taken & LVIS_SELECTED;
    return bits;
}

void let_go_elsewhere(HWND list, ListViewState &state, int index, UINT bits)
{
    if (bits == 0)
        return;
    for (int other = 0; other < state.count(); ++other)
        if (other != index && (state.items[static_cast<std::size_t>(other)].state & bits))
            change_state(list, state, other, 0, bits);
}

} // namespace

NMLISTVIEW list_note(int item, int sub_item)
{
    NMLISTVIEW note{};
    note.iItem = item;
    note.iSubItem = sub_item;
    return note;
}

LRESULT send_notify(HWND list, UINT code, void *note)
{
    auto *header = static_cast<NMHDR *>(note);
    header->hwndFrom = list;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    header->code = code;
    HWND parent = GetParent(list);
    return parent ? SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(note)) : 0;
}

void list_changed(HWND list, const ListViewState &state)
{
    if (state.redraw)
        show_changed(list);
}

bool change_state(HWND list, ListViewState &state, int index, UINT new_state, UINT mask)
{
    if (!state.holds(index))
        return false;
    UINT old = state.items[static_cast<std::size_t>(index)].state;
    UINT wanted = (old & ~mask) | (new_state & mask);
    if (wanted == old)
        return true;
    let_go_elsewhere(list, state, index, exclusive_bits(list, wanted & ~old));
    if (!state.holds(index))
        return false;
    NMLISTVIEW note = list_note(index);
    note.uNewState = wanted;
    note.uOldState = old;
    note.uChanged = LVIF_STATE;
    note.lParam = state.items[static_cast<std::size_t>(index)].data;
    if (send_notify(list, LVN_ITEMCHANGING, &note) || !state.holds(index))
        return false;
    state.items[static_cast<std::size_t>(index)].state = wanted;
    send_notify(list, LVN_ITEMCHANGED, &note);
    list_changed(list, state);
    return true;
}

void select_only(HWND list, ListViewState &state, int index)
{
    for (int other = 0; other < state.count(); ++other)
        if (other != index)
            change_state(list, state, other, 0, (state.items[static_cast<std::size_t>(other)].state & LVIS_SELECTED) ? LVIS_SELECTED | LVIS_FOCUSED : 0);
    change_state(list, state, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

} // namespace comctl
