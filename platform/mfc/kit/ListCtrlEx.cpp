// CListCtrlEx: the list kit over a list control. The header's clicks sort by the column (a
// second click on the same column turns the direction round), its context menu shows or hides
// columns, and items the control deletes let go of their rows.
#include <afxlistkit.h>

IMPLEMENT_DYNAMIC(CListCtrlEx, CListCtrl)

BEGIN_MESSAGE_MAP(CListCtrlEx, CListCtrl)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CListCtrlEx::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CListCtrl::Create(dwStyle | LVS_REPORT | LVS_OWNERDRAWFIXED, rect, pParentWnd, nID);
}

// A list of a dialog's template is taken over after it is made: its rows are measured again
// for this object, and clipped cells show their text as a tip.
void CListCtrlEx::PreSubclassWindow()
{
    MeasureRowsAgain();
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_LABELTIP);
}

BOOL CListCtrlEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    auto *note = reinterpret_cast<NMHDR *>(lParam);
    CHeaderCtrl *header = GetHeaderCtrl();
    if (!header || note->hwndFrom != header->GetSafeHwnd())
        return CListCtrl::OnNotify(wParam, lParam, pResult);
    if (OnHeaderNotify(note, pResult))
        return TRUE;
    *pResult = Default();
    if (note->code == HDN_ITEMCLICKA) {
        int column = reinterpret_cast<NMHEADERA *>(note)->iItem;
        SortBy(column, column == GetSortColumn() ? !IsSortAscending() : TRUE);
    }
    return TRUE;
}

void CListCtrlEx::OnContextMenu(CWnd *pWnd, CPoint pos)
{
    CHeaderCtrl *header = GetHeaderCtrl();
    if (pWnd && header && pWnd->GetSafeHwnd() == header->GetSafeHwnd()) {
        TrackColumnMenu(pos);
        return;
    }
    Default();
}

BOOL CListCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR *>(lParam)->code == LVN_DELETEITEM) {
        OnItemDeleted(reinterpret_cast<NMLISTVIEW *>(lParam)->lParam);
        return FALSE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
