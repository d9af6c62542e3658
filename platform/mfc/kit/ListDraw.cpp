// The list kit's rows as it draws them: each shown column's cell in its order, the sort
// column's tinted, a selected row in the highlight colours, the first cell with the row's small
// image; and the tip of a cell too narrow for its text.
#include <afxlistkit.h>

namespace {

// Paints a row cell by cell and decides when a cell's text needs a tip. The horizontal span of a
// cell comes from its heading in the header control, and its height from the row being drawn. Both
// the painting and the tip count this margin, in pixels, on either side of the text, so changing
// it here keeps them in step. Hidden columns are passed over by both.
constexpr int cell_margin = 6;
// How far the sort column's tint goes from the window colour toward the highlight colour, out of 16.
constexpr int tint_sixteenths = 2;

COLORREF mixed(COLORREF from, COLORREF to, int sixteenths)
{
    // A weighted mean for each colour channel, for weights from 0 (all from) to 16 (all to). With
    // a weight of 2, 255 toward 0 gives 255 * 14 / 16, cut down to 223.
    auto channel = [&](int a, int b) { return static_cast<BYTE>((a * (16 - sixteenths) + b * sixteenths) / 16); };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

UINT alignment_of(int format)
{
    // The format can hold other flags beside the alignment, so they are masked off before the
    // comparison.
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

int format_of(const CListCtrl &list, int column)
{
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    list.GetColumn(column, &info);
    return info.fmt;
}

// A cell's box: its heading's span across the row.
CRect cell_of(const CListCtrl &list, int column, const RECT &row)
{
    RECT heading{};
    list.GetHeaderCtrl()->GetItemRect(column, &heading);
    return CRect(heading.left, row.top, heading.right, row.bottom);
}

int draw_image(const CListCtrl &list, CDC &dc, int item, const CRect &cell)
{
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
    int width = 0, height = 0;
    // Without a small image list there is no size to get, and a width of 0 leaves the text where
    // it was.
    if (!ImageList_GetIconSize(images, &width, &height))
        return 0;
    LVITEM info{};
    info.mask = LVIF_IMAGE;
    info.iItem = item;
    list.GetItem(&info);
    // Centred in the height: an image 16 high in a row 20 high starts 2 pixels down.
    ImageList_Draw(images, info.iImage, dc.GetSafeHdc(), cell.left, cell.top + (cell.Height() - height) / 2,
                   ILD_TRANSPARENT);
    return width;
}

} // namespace

COLORREF CListBase::GetSortTint() const
{
    return mixed(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT), tint_sixteenths);
}

void CListBase::DrawRow(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC *dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    int item = static_cast<int>(lpDrawItemStruct->itemID);
    bool selected = lpDrawItemStruct->itemState & ODS_SELECTED;
    const RECT &row = lpDrawItemStruct->rcItem;
    // The text must not paint a background of its own over the cell's fill.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (!IsColumnVisible(column))
            continue;
        CRect cell = cell_of(m_list, column, row);
        // Selection wins over the sort tint, so a selected row is one colour throughout.
        COLORREF background = selected ? GetSysColor(COLOR_HIGHLIGHT)
                              : column == m_sortColumn ? GetSortTint()
                                                       : GetSysColor(COLOR_WINDOW);
        dc->FillSolidRect(&cell, background);
        CRect text = cell;
        // The image is drawn after the fill, which would cover it, and pushes the text along. In a
        // cell from 0 to 100 a 16 pixel image leaves the text 22 to 94 once the margins are off.
        if (column == 0)
            text.left += draw_image(m_list, *dc, item, cell);
        text.DeflateRect(cell_margin, 0);
        dc->DrawText(m_list.GetItemText(item, column), &text,
                     alignment_of(format_of(m_list, column)) | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // Drawn last, since the cells' fills would paint over it.
    if (lpDrawItemStruct->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&row);
}

BOOL CListBase::GetCellTip(CPoint point, CString &strText) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    // The point is in the list's client coordinates; a negative result means it is on no item.
    if (m_list.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || !IsColumnVisible(hit.iSubItem))
        return FALSE;
    CString text = m_list.GetItemText(hit.iItem, hit.iSubItem);
    RECT heading{};
    m_list.GetHeaderCtrl()->GetItemRect(hit.iSubItem, &heading);
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    HFONT font = m_list.GetFont();
    // The width depends on the font, so the list's own is selected for measuring and the former
    // one put back before the device context goes.
    HGDIOBJ old = font ? ::SelectObject(measure.GetSafeHdc(), font) : nullptr;
    int needed = measure.GetTextExtent(text).cx + 2 * cell_margin;
    if (old)
        ::SelectObject(measure.GetSafeHdc(), old);
    // A text 90 wide needs 102: a column of 100 gives a tip, one of 102 does not. Without a tip
    // strText is left untouched.
    if (needed <= heading.right - heading.left)
        return FALSE;
    strText = text;
    return TRUE;
}
