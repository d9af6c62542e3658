// The header's context menu of the list kit: every column by its heading, checked while shown.
#include <afxlistkit.h>

// Builds a menu from the header's own headings, lets the user pick one and flips that column
// between shown and hidden. The first column is greyed because ShowColumn refuses it. The caller
// owns the menu and must destroy it.
HMENU CListBase::MakeColumnMenu() const
{
    HMENU menu = CreatePopupMenu();
    CHeaderCtrl *header = m_list.GetHeaderCtrl();
    for (int column = 0; column < GetColumnCount() && header; ++column) {
        char heading[128] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = heading;
        item.cchTextMax = sizeof heading;
        header->GetItem(column, &item);
        UINT flags = MF_STRING | (IsColumnVisible(column) ? MF_CHECKED : 0) | (column == 0 ? MF_GRAYED : 0);
        AppendMenuA(menu, flags, static_cast<UINT_PTR>(column) + 1, heading);
    }
    return menu;
}

void CListBase::TrackColumnMenu(CPoint screen)
{
    HMENU menu = MakeColumnMenu();
    auto chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                                                  m_list.GetSafeHwnd(), nullptr));
    DestroyMenu(menu);
    // TrackPopupMenu returns 0 when nothing is picked, so the item ids are the columns plus one:
    // id 3 is column 2.
    if (chosen > 0)
        ShowColumn(chosen - 1, !IsColumnVisible(chosen - 1));
}
