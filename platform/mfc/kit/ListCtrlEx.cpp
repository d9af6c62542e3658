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
    if (RouteHeaderNotify(*this, reinterpret_cast<NMHDR *>(lParam), pResult))
        return TRUE;
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

void CListCtrlEx::OnContextMenu(CWnd *pWnd, CPoint pos)
{
    if (!RouteContextMenu(pWnd, pos))
        Default();
}

BOOL CListCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR *>(lParam)->code == LVN_DELETEITEM)
        OnItemDeleted(reinterpret_cast<NMLISTVIEW *>(lParam)->lParam);
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
