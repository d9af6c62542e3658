// What the list's window hands the kit, whether the list is a control or a view: its header's
// notifications (a heading's click sorts by the column, a second click on the same column turns
// the direction round) and the header's context menu.
#include <afxlistkit.h>

BOOL CListBase::RouteHeaderNotify(CWnd &listWnd, NMHDR *pNMHDR, LRESULT *pResult)
{
    CHeaderCtrl *header = m_list.GetHeaderCtrl();
    if (!header || pNMHDR->hwndFrom != header->GetSafeHwnd())
        return FALSE;
    if (OnHeaderNotify(pNMHDR, pResult))
        return TRUE;
    *pResult = listWnd.Default();
    if (pNMHDR->code == HDN_ITEMCLICKA) {
        int column = reinterpret_cast<NMHEADERA *>(pNMHDR)->iItem;
        SortBy(column, column == GetSortColumn() ? !IsSortAscending() : TRUE);
    }
    return TRUE;
}

BOOL CListBase::RouteContextMenu(CWnd *pWnd, CPoint pos)
{
    CHeaderCtrl *header = m_list.GetHeaderCtrl();
    if (!pWnd || !header || pWnd->GetSafeHwnd() != header->GetSafeHwnd())
        return FALSE;
    TrackColumnMenu(pos);
    return TRUE;
}
