// The platform's list kit: a report list the user may sort by a heading (an arrow shows the
// column and its direction, and the column's cells are tinted), whose columns the user may hide
// from the header's context menu, whose clipped cells show their whole text as a tip, whose rows
// carry a kind beside their data, and whose column state (order, widths, visibility, sort)
// lives in the application's profile as one byte block.
//
// CListBase is the engine, over any report list control; CListCtrlEx is the control with it,
// CListViewEx the view. Rows are owner drawn: the list needs LVS_REPORT | LVS_OWNERDRAWFIXED
// (CListCtrlEx::Create and CListViewEx::PreCreateWindow add them).
#pragma once

#include "afxcmn.h"
#include "afxlistview.h"

#include <map>
#include <vector>

class CListBase {
public:
    explicit CListBase(CListCtrl &list) : m_list(list) {}
    virtual ~CListBase() = default;
    CListBase(const CListBase &) = delete;
    CListBase &operator=(const CListBase &) = delete;

    // Columns: added at the end, shown or hidden (a hidden column keeps its width for when it
    // comes back; the first column is never hidden).
    int AddColumn(LPCTSTR lpszHeading, int nFormat, int nWidth);
    int GetColumnCount() const { return static_cast<int>(m_widths.size()); }
    BOOL IsColumnVisible(int nColumn) const;
    BOOL ShowColumn(int nColumn, BOOL bShow);
    // Every column goes, the sort with them; the rows stay.
    void RemoveColumns();

    // Rows, each with its data and its kind; the list's own item data is the kit's.
    int AddRow(int nItem, LPCTSTR lpszText, DWORD_PTR dwData, int nKind = 0);
    DWORD_PTR GetRowData(int nItem) const;
    int GetRowKind(int nItem) const;
    BOOL SetRowKind(int nItem, int nKind);

    // Sorting by a column (-1: unsorted); the rows are sorted now and the header shows it.
    void SortBy(int nColumn, BOOL bAscending);
    void Sort();
    int GetSortColumn() const { return m_sortColumn; }
    BOOL IsSortAscending() const { return m_ascending; }

    // The column state as a byte block, and back; a block that is damaged or was made for other
    // columns is refused and changes nothing.
    std::vector<BYTE> GetStateBlock() const;
    BOOL SetStateBlock(const BYTE *pData, UINT nBytes);
    BOOL SaveState(LPCTSTR lpszSection, LPCTSTR lpszEntry) const;
    BOOL LoadState(LPCTSTR lpszSection, LPCTSTR lpszEntry);

    // The whole text of the cell under a client point when the cell is too narrow to show it.
    BOOL GetCellTip(CPoint point, CString &strText) const;
    // The background of the sort column's cells.
    COLORREF GetSortTint() const;

    // The header's context menu: one checked item a column, the command the column's index
    // plus one. Shown at a screen point, it shows or hides the column chosen.
    HMENU MakeColumnMenu() const;
    void TrackColumnMenu(CPoint screen);

    // What the control hands the kit: its header's notifications (TRUE: answered, in
    // *pResult), a row to draw, and an item gone.
    BOOL OnHeaderNotify(NMHDR *pNMHDR, LRESULT *pResult);
    void DrawRow(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnItemDeleted(LPARAM key);

    // What the list's window gets, for the control or view that is the list: a notification
    // from its header (a heading's click sorts; FALSE when it was not the header's), and a
    // context menu (TRUE when it was over the header and the column menu was shown).
    BOOL RouteHeaderNotify(CWnd &listWnd, NMHDR *pNMHDR, LRESULT *pResult);
    BOOL RouteContextMenu(CWnd *pWnd, CPoint pos);

protected:
    // <0, 0 or >0 as row a sorts before, with or after row b by the column's texts: numbers by
    // value, other texts without regard to case. Override to sort by kind or data.
    virtual int CompareRows(const CString &a, const CString &b, int nColumn) const;

private:
    struct Row {
        DWORD_PTR data = 0;
        int kind = 0;
    };

    const Row *RowAt(int nItem) const;
    void ShowSortArrows();
    static int CALLBACK CompareKeys(LPARAM a, LPARAM b, LPARAM self);

    CListCtrl &m_list;
    std::vector<int> m_widths; // each column's width when shown
    std::vector<bool> m_visible;
    std::map<LPARAM, Row> m_rows;
    LPARAM m_nextKey = 1;
    int m_sortColumn = -1;
    BOOL m_ascending = TRUE;
    // The sort column's texts by row key, while a sort runs.
    std::map<LPARAM, CString> m_sortTexts;
};

class CListCtrlEx : public CListCtrl, public CListBase {
    DECLARE_DYNAMIC(CListCtrlEx)
public:
    CListCtrlEx() : CListBase(static_cast<CListCtrl &>(*this)) {}

    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { DrawRow(lpDrawItemStruct); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    void PreSubclassWindow() override;
    afx_msg void OnContextMenu(CWnd *pWnd, CPoint pos);
    DECLARE_MESSAGE_MAP()
};

class CListViewEx : public CListView, public CListBase {
    DECLARE_DYNCREATE(CListViewEx)
public:
    CListViewEx() : CListBase(GetListCtrl()) {}

    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { DrawRow(lpDrawItemStruct); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    void PreSubclassWindow() override;
    afx_msg void OnContextMenu(CWnd *pWnd, CPoint pos);
    DECLARE_MESSAGE_MAP()
};
