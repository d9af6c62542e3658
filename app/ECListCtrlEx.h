// The right pane's list: the list kit's control drawing headings bold and separators as a
// fading line, and owning each row's PaneRow until the row is deleted.
#pragma once

#include "app/PaneRow.h"

#include <afxlistkit.h>

#include <map>
#include <memory>

class CECListCtrlEx : public CListCtrlEx {
public:
    CECListCtrlEx() = default;
    ~CECListCtrlEx() override;

    // Inserts a row at nItem with the record's text, kind and image; the list owns the record.
    int InsertPaneRow(int nItem, const PaneRow &row, int nImage = -1);
    // The record of a row; NULL for a row that has none.
    const PaneRow *RowRecord(int nItem) const;
    size_t RecordCount() const { return m_records.size(); }
    // The first selected row, or -1.
    int SelectedRow() const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

private:
    void DrawHeading(CDC &dc, const RECT &row, const CString &text);
    void DrawSeparator(CDC &dc, const RECT &row);

    // Keyed by the kit's own item data of the row.
    std::map<LPARAM, std::unique_ptr<PaneRow>> m_records;
};
