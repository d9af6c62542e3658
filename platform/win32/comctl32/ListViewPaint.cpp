// An owner-drawn list view (LVS_OWNERDRAWFIXED) asks its parent to draw each row in view with
// WM_DRAWITEM, over the list's background. WM_PAINT with a device context in wParam draws into
// that one, which is how the peer has the rows drawn onto its own painter. The parent draws with
// the list's font selected, the GUI font when the list has none.
#include "win32/comctl32/ListView.h"

#include "win32/user32/controls/Control.h"

#include <windows.h>

using namespace win32::ui;

namespace comctl {
namespace {

COLORREF background_of(const ListViewState &state)
{
    return state.background == CLR_DEFAULT || state.background == CLR_NONE ? GetSysColor(COLOR_WINDOW)
                                                                              : state.background;
}

UINT draw_state(HWND list, const ListViewState &state, int index)
{
    UINT item_state = state.items[static_cast<std::size_t>(index)].state;
    UINT drawn = 0;
    if (item_state & LVIS_SELECTED)
        drawn |= ODS_SELECTED;
    if ((item_state & LVIS_FOCUSED) && state.focused)
        drawn |= ODS_FOCUS;
    if (!IsWindowEnabled(list))
        drawn |= ODS_DISABLED;
    return drawn;
}

void draw_row(HWND list, const ListViewState &state, HDC dc, int index)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = draw_state(list, state, index);
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = item_rect(list, state, index, LVIR_BOUNDS);
    item.itemData = static_cast<ULONG_PTR>(state.items[static_cast<std::size_t>(index)].data);
    SendMessageA(GetParent(list), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void draw_rows(HWND list, const ListViewState &state, HDC dc)
{
    RECT client{};
    GetClientRect(list, &client);
    RECT rows{client.left, header_bottom(list, state), client.right, client.bottom};
    HBRUSH brush = CreateSolidBrush(background_of(state));
    FillRect(dc, &rows, brush);
    DeleteObject(brush);
    if (!(style_of(list) & LVS_OWNERDRAWFIXED))
        return;
    HGDIOBJ old_font = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    int last = std::min(state.count(), state.top + rows_per_page(list, state) + 1);
    for (int index = state.top; index < last && IsWindow(list); ++index)
        draw_row(list, state, dc, index);
    SelectObject(dc, old_font);
}

} // namespace

LRESULT paint_list(HWND list, ListViewState &state, HDC given)
{
    PAINTSTRUCT ps{};
    HDC dc = given ? given : BeginPaint(list, &ps);
    if (dc)
        draw_rows(list, state, dc);
    if (!given)
        EndPaint(list, &ps);
    return 0;
}

} // namespace comctl
