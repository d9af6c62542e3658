// CListViewEx: the list kit as a frame's view. The view is the list, so the header's
// notifications and context menu come to the view's own window, and the items the list deletes
// come back to it from its frame by reflection.
#include <afxlistkit.h>

IMPLEMENT_DYNCREATE(CListViewEx, CListView)

BEGIN_MESSAGE_MAP(CListViewEx, CListView)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CListViewEx::PreCreateWindow(CREATESTRUCT &cs)
{
    cs.style = (cs.style & ~LVS_TYPEMASK) | LVS_REPORT | LVS_OWNERDRAWFIXED;
    return CListView::PreCreateWindow(cs);
}

// Clipped cells show their text as a tip.
void CListViewEx::PreSubclassWindow()
{
    CListView::PreSubclassWindow();
    GetListCtrl().SetExtendedStyle(GetListCtrl().GetExtendedStyle() | LVS_EX_LABELTIP);
}

BOOL CListViewEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (RouteHeaderNotify(*this, reinterpret_cast<NMHDR *>(lParam), pResult))
        return TRUE;
    return CListView::OnNotify(wParam, lParam, pResult);
}

void CListViewEx::OnContextMenu(CWnd *pWnd, CPoint pos)
{
    if (!RouteContextMenu(pWnd, pos))
        Default();
}

BOOL CListViewEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR *>(lParam)->code == LVN_DELETEITEM)
        OnItemDeleted(reinterpret_cast<NMLISTVIEW *>(lParam)->lParam);
    return CListView::OnChildNotify(message, wParam, lParam, pResult);
}
