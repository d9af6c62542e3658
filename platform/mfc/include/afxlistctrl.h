// CHeaderCtrl and CListCtrl: the header and the report list view as framework classes, thin
// wrappers over their messages. An owner-drawn list's rows come to DrawItem, and its row height
// to MeasureItem, reflected from the parent.
#pragma once

#ifndef KORVANA_POSITION_DEFINED
#define KORVANA_POSITION_DEFINED
// Typed calls become HDM_ and LVM_ messages, so items, columns, colours and selection live in the
// control's window and neither class declares a field that mirrors them. The calls therefore need
// a created window, and an inline wrapper answers with what the control answered, cast back from
// LRESULT. Item and column structures travel as pointers in lParam, and their mask says which
// members count. Traffic the other way, from the parent, enters through the OnChildNotify
// overrides. POSITION points to an empty struct, so the compiler does not take a position for a
// row index.
typedef struct __POSITION {
} *POSITION;
#endif

// An item has an index and, apart from it, a place from left to right that changes as headings are
// dragged. The item calls take the index.
class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    int InsertItem(int nPos, HDITEM *phdi) { return static_cast<int>(SendMessage(HDM_INSERTITEMA, nPos, reinterpret_cast<LPARAM>(phdi))); }
    BOOL DeleteItem(int nPos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, nPos)); }
    BOOL GetItem(int nPos, HDITEM *pHeaderItem) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMA, nPos, reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL SetItem(int nPos, HDITEM *pHeaderItem)
    {
        return static_cast<BOOL>(SendMessage(HDM_SETITEMA, nPos, reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo)
    {
        return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(pHeaderHitTestInfo)));
    }
    // With the third heading dragged to the front the order is 2, 0, 1, so OrderToIndex(0) gives
    // 2.
    int OrderToIndex(int nOrder) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, nOrder)); }
    // piArray needs room for iCount ints. SetOrderArray takes the same two arguments the other way
    // round.
    BOOL GetOrderArray(int * piArray, int iCount) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, iCount, reinterpret_cast<LPARAM>(piArray)));
    }
    BOOL SetOrderArray(int iCount, int * piArray)
    {
        return static_cast<BOOL>(SendMessage(HDM_SETORDERARRAY, iCount, reinterpret_cast<LPARAM>(piArray)));
    }
    // The header does not move itself: it fills the WINDOWPOS the structure points to, working
    // from the rectangle given there, and the caller applies it.
    BOOL Layout(HDLAYOUT *pHeaderLayout) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(pHeaderLayout))); }
    CImageList *SetImageList(CImageList *pImageList);
    CImageList *GetImageList() const;

    // An item with HDF_OWNERDRAW is drawn here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
};

// Rows go by index, and an index holds until a row is inserted or deleted before it or the list is
// sorted. Code that must find a row again should rely on its item data instead.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int InsertColumn(int nCol, const LVCOLUMN *pColumn)
    {
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    }
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, nCol)); }
    BOOL GetColumn(int nCol, LVCOLUMN *pColumn) const
    {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    }
    BOOL SetColumn(int nCol, const LVCOLUMN *pColumn)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, nCol, reinterpret_cast<LPARAM>(pColumn)));
    }
    int GetColumnWidth(int nCol) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, nCol)); }
    // Just the low 16 bits of cx travel, packed as the ListView_SetColumnWidth macro does it:
    // LVSCW_AUTOSIZE (-1) goes out as 0x0000FFFF.
    BOOL SetColumnWidth(int nCol, int cx) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0))); }
    BOOL GetColumnOrderArray(int * piArray, int iCount = -1) const;
    BOOL SetColumnOrderArray(int iCount, int * piArray)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, iCount, reinterpret_cast<LPARAM>(piArray)));
    }
    CHeaderCtrl *GetHeaderCtrl() const;

    // The place comes from pItem->iItem. Use the index returned for later calls, since a list with
    // a sorting style may put the row elsewhere; -1 means it failed.
    int InsertItem(const LVITEM *pItem) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    // Later rows move up by one, so delete several from the highest index down: deleting 2 and
    // then 5 removes what was row 6.
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, nItem)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // For text the caller supplies pszText and cchTextMax, but the control may point pszText at
    // its own storage, so read the result through pItem->pszText.
    BOOL GetItem(LVITEM *pItem) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const LVITEM *pItem) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    // Item data belongs to the row, not to a cell. In a list run by CListBase it is the kit's, so
    // row data goes through AddRow and GetRowData there.
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, nItem, nMask)); }
    // The search starts after nItem, so -1 includes row 0, and passing each result back in walks
    // the matches until -1.
    int GetNextItem(int nItem, int nFlags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, nItem, nFlags)); }
    // Walks the selected items: the position of the first, then each item in turn.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION &pos) const;
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    int SetSelectionMark(int iIndex) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, iIndex)); }
    int FindItem(LVFINDINFO *pFindInfo, int nStart = -1) const
    {
        return static_cast<int>(SendMessage(LVM_FINDITEMA, nStart, reinterpret_cast<LPARAM>(pFindInfo)));
    }
    // The callback receives the item data of two rows, not their indexes, and dwData as its third
    // argument. CListBase::CompareKeys has this shape.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
    {
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
    }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, nItem, bPartialOK)); }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect &ref) const;
    int HitTest(LVHITTESTINFO *pHitTestInfo) const
    {
        return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    int HitTest(CPoint pt, UINT *pFlags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO *pInfo) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo))); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    CImageList *SetImageList(CImageList *pImageList, int nImageListType);
    CImageList *GetImageList(int nImageList) const;
    // A mask of 0 in wParam replaces the whole extended style: passing LVS_EX_GRIDLINES alone
    // turns LVS_EX_FULLROWSELECT off. To add a style, combine it with GetExtendedStyle().
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    BOOL SetBkColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, cr)); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetTextColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, cr)); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
    // Both ends are included. The rows are just marked for repainting and are drawn with the next
    // WM_PAINT.
    BOOL RedrawItems(int nFirst, int nLast) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, nFirst, nLast)); }
    BOOL Update(int nItem) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, nItem)); }
    // Each FALSE needs a TRUE after it, or the list stays unpainted; invalidate it then to show
    // what changed meanwhile.
    void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw); }

    // An owner-drawn list's rows (LVS_OWNERDRAWFIXED) and their height.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

protected:
    // A fixed owner-drawn list asks for its row height while it is made, before this object
    // stands for it; it is asked again once the object can answer.
    void MeasureRowsAgain();
};
