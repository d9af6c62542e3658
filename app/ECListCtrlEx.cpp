/*
 * Draws heading and separator rows itself, leaves other rows to the base control, and keeps a
 * PaneRow copy for each row added by InsertPaneRow. The copies sit in m_records under the row's
 * item data, where RowRecord finds them and OnChildNotify drops them on deletion. Because the key
 * is not the row index, a record stays with its row when inserts or deletes shift the indexes.
 */
#include "app/ECListCtrlEx.h"

#include <afxgdi.h>

// The separator: a line fading from blue to white, this long and this thick.
static const int SeparatorWidth = 300;
static const int SeparatorHeight = 3;
static const int HeadingMargin = 6;

CECListCtrlEx::~CECListCtrlEx() = default;

int CECListCtrlEx::InsertPaneRow(int nItem, const PaneRow &row, int nImage)
{
    int index = AddRow(nItem, row.text, 0, row.kind);
    if (index < 0)
        return index;
    // The qualified call reads the value held by the control itself, the same one LVN_DELETEITEM
    // later carries in lParam; with a different key OnChildNotify would not find the record to
    // erase.
    m_records[static_cast<LPARAM>(CListCtrl::GetItemData(index))] = std::make_unique<PaneRow>(row);
    if (nImage >= 0) {
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = index;
        item.iImage = nImage;
        SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    return index;
}

const PaneRow *CECListCtrlEx::RowRecord(int nItem) const
{
    // A row of -1 gives NULL, so the result of SelectedRow can be passed in unchecked.
    if (nItem < 0 || nItem >= GetItemCount())
        return NULL;
    auto found = m_records.find(static_cast<LPARAM>(CListCtrl::GetItemData(nItem)));
    return found == m_records.end() ? NULL : found->second.get();
}

int CECListCtrlEx::SelectedRow() const
{
    return GetNextItem(-1, LVNI_SELECTED);
}

BOOL CECListCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    // Erasing a key that has no record does nothing, so rows added without InsertPaneRow pass
    // through here too.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR *>(lParam)->code == LVN_DELETEITEM)
        m_records.erase(reinterpret_cast<NMLISTVIEW *>(lParam)->lParam);
    return CListCtrlEx::OnChildNotify(message, wParam, lParam, pResult);
}

void CECListCtrlEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    int item = static_cast<int>(lpDrawItemStruct->itemID);
    int kind = GetRowKind(item);
    if (kind != ROW_HEADING && kind != ROW_SEPARATOR) {
        DrawRow(lpDrawItemStruct);
        return;
    }
    CDC *dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    const RECT &row = lpDrawItemStruct->rcItem;
    // The window colour is used whatever the row's state, so a selected heading or separator shows
    // no highlight.
    dc->FillSolidRect(&row, GetSysColor(COLOR_WINDOW));
    if (kind == ROW_HEADING)
        DrawHeading(*dc, row, GetItemText(item, 0));
    else
        DrawSeparator(*dc, row);
}

void CECListCtrlEx::DrawHeading(CDC &dc, const RECT &row, const CString &text)
{
    LOGFONTA look{};
    HFONT listFont = GetFont();
    if (listFont)
        GetObjectA(listFont, sizeof look, &look);
    // If the list has no font, the zeroed LOGFONT asks GDI for its defaults, and the text is still
    // bold.
    look.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&look);
    CFont *old = dc.SelectObject(&bold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    RECT box = row;
    box.left += HeadingMargin;
    dc.DrawText(text, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The old font goes back before bold is destroyed at the end of the scope, since a font must
    // not be deleted while selected into a device context.
    dc.SelectObject(old);
}

void CECListCtrlEx::DrawSeparator(CDC &dc, const RECT &row)
{
    // Centres the line: in a row from 0 to 17 it starts at 7 and ends at 10.
    int top = row.top + (row.bottom - row.top - SeparatorHeight) / 2;
    for (int x = 0; x < SeparatorWidth; ++x) {
        // Dividing by the width less one makes both ends exact: x = 0 gives 0, pure blue, x = 150
        // gives 127, and x = 299 gives 255, white.
        int toWhite = 255 * x / (SeparatorWidth - 1);
        RECT stripe = {row.left + x, top, row.left + x + 1, top + SeparatorHeight};
        dc.FillSolidRect(&stripe, RGB(toWhite, toWhite, 255));
    }
}
