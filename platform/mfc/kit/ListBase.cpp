// The list kit's columns, rows and sorting.
#include <afxlistkit.h>

#include <cstdlib>
#include <strings.h>

namespace {

// A whole decimal number, as sizes and counts are shown.
bool as_number(const CString &text, long long &value)
{
    const char *begin = text;
    // With nothing to read, strtoll would stop at the terminator at once and the test below would
    // take an empty text for a number.
    if (*begin == '\0')
        return false;
    char *end = nullptr;
    value = std::strtoll(begin, &end, 10);
    // Anything left after the digits rejects the text: "12" passes, "12 KB" does not.
    return *end == '\0';
}

} // namespace

int CListBase::AddColumn(LPCTSTR lpszHeading, int nFormat, int nWidth)
{
    int column = m_list.InsertColumn(GetColumnCount(), lpszHeading, nFormat, nWidth);
    if (column < 0)
        return -1;
    // The two vectors run parallel to the control's columns, so they grow only once the control
    // has taken the column.
    m_widths.push_back(nWidth);
    m_visible.push_back(true);
    return column;
}

void CListBase::RemoveColumns()
{
    while (m_list.DeleteColumn(0))
        ;
    m_widths.clear();
    m_visible.clear();
    // The sort column's index means nothing once the columns are gone; -1 stands for unsorted.
    m_sortColumn = -1;
}

BOOL CListBase::IsColumnVisible(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() && m_visible[static_cast<std::size_t>(nColumn)];
}

BOOL CListBase::ShowColumn(int nColumn, BOOL bShow)
{
    // The first column cannot be hidden, so index 0 is refused along with those out of range.
    if (nColumn <= 0 || nColumn >= GetColumnCount())
        return FALSE;
    auto at = static_cast<std::size_t>(nColumn);
    // Leaving early also protects the saved width: hiding a hidden column again would store its
    // present width of 0.
    if (m_visible[at] == static_cast<bool>(bShow))
        return TRUE;
    // Keeps the width the user last gave it. A column dragged to 120 is stored as 120, set to 0,
    // and comes back at 120.
    if (!bShow)
        m_widths[at] = m_list.GetColumnWidth(nColumn);
    m_visible[at] = bShow != FALSE;
    return m_list.SetColumnWidth(nColumn, bShow ? m_widths[at] : 0);
}

int CListBase::AddRow(int nItem, LPCTSTR lpszText, DWORD_PTR dwData, int nKind)
{
    // The item carries a key of the kit's own instead of dwData, so the row is found again
    // whatever index sorting gives it. The row is entered before the insertion, so it is already
    // there if the control asks for it meanwhile, and taken out again on failure.
    LPARAM key = m_nextKey++;
    m_rows[key] = Row{dwData, nKind};
    int index = m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, nItem, lpszText, 0, 0, 0, key);
    if (index < 0)
        m_rows.erase(key);
    return index;
}

const CListBase::Row *CListBase::RowAt(int nItem) const
{
    auto found = m_rows.find(static_cast<LPARAM>(m_list.GetItemData(nItem)));
    // The index is checked as well as the key, because what is read for an index outside the list
    // must not pass for a row's key. The pointer is into m_rows and holds only until that row is
    // erased.
    return nItem >= 0 && nItem < m_list.GetItemCount() && found != m_rows.end() ? &found->second : nullptr;
}

DWORD_PTR CListBase::GetRowData(int nItem) const
{
    const Row *row = RowAt(nItem);
    // A missing row gives 0, which cannot be told from a row stored with 0.
    return row ? row->data : 0;
}

int CListBase::GetRowKind(int nItem) const
{
    const Row *row = RowAt(nItem);
    return row ? row->kind : 0;
}

BOOL CListBase::SetRowKind(int nItem, int nKind)
{
    auto found = m_rows.find(static_cast<LPARAM>(m_list.GetItemData(nItem)));
    if (nItem < 0 || nItem >= m_list.GetItemCount() || found == m_rows.end())
        return FALSE;
    found->second.kind = nKind;
    m_list.Update(nItem);
    return TRUE;
}

void CListBase::OnItemDeleted(LPARAM key)
{
    // Expects the key AddRow gave the item, not its index.
    m_rows.erase(key);
}

void CListBase::SortBy(int nColumn, BOOL bAscending)
{
    // A column out of range turns sorting off: the arrows go, but the rows stay in their present
    // order.
    m_sortColumn = nColumn >= 0 && nColumn < GetColumnCount() ? nColumn : -1;
    m_ascending = bAscending;
    ShowSortArrows();
    Sort();
}

void CListBase::Sort()
{
    if (m_sortColumn < 0)
        return;
    m_sortTexts.clear();
    // The control's comparison gets the items' keys, not their indexes, so the texts are gathered
    // by key beforehand, which also reads each cell just once.
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        m_sortTexts[static_cast<LPARAM>(m_list.GetItemData(item))] = m_list.GetItemText(item, m_sortColumn);
    m_list.SortItems(&CListBase::CompareKeys, reinterpret_cast<DWORD_PTR>(this));
    m_sortTexts.clear();
    m_list.Invalidate();
}

int CALLBACK CListBase::CompareKeys(LPARAM a, LPARAM b, LPARAM self)
{
    auto &kit = *reinterpret_cast<CListBase *>(self);
    int order = kit.CompareRows(kit.m_sortTexts[a], kit.m_sortTexts[b], kit.m_sortColumn);
    return kit.m_ascending ? order : -order;
}

int CListBase::CompareRows(const CString &a, const CString &b, int) const
{
    long long x = 0, y = 0;
    // Two whole numbers compare by value, so 9 comes before 10; as text, 10 would come first.
    // Other pairs compare as text without regard to case.
    if (as_number(a, x) && as_number(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return strcasecmp(a, b);
}

void CListBase::ShowSortArrows()
{
    CHeaderCtrl *header = m_list.GetHeaderCtrl();
    if (!header)
        return;
    for (int column = 0; column < header->GetItemCount(); ++column) {
        HDITEM item{};
        item.mask = HDI_FORMAT;
        header->GetItem(column, &item);
        // The format is read first and only the arrow bits change, so the alignment stays.
        // Clearing them on every column removes the arrow of the previous sort.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == m_sortColumn)
            item.fmt |= m_ascending ? HDF_SORTUP : HDF_SORTDOWN;
        header->SetItem(column, &item);
    }
}

// A hidden column may not be widened by its divider, by drag or by double click.
BOOL CListBase::OnHeaderNotify(NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *note = reinterpret_cast<NMHEADERA *>(pNMHDR);
    switch (pNMHDR->code) {
    case HDN_BEGINTRACKA:
    case HDN_DIVIDERDBLCLICKA:
        if (IsColumnVisible(note->iItem))
            return FALSE;
        *pResult = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}
