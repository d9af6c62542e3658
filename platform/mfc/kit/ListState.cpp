// The list kit's column state saved to and restored from the application's profile.
#include "ListStateBlock.h"

#include <afxlistkit.h>

#include <cstring>
#include <memory>

using namespace mfc::kit;

namespace {

// Every place from the left taken by exactly one column.
bool places_are_distinct(const std::vector<StateColumn> &columns)
{
    // Each order indexes this vector unchecked, so the caller must first have found it to be from
    // 0 to the column count less one.
    std::vector<bool> taken(columns.size(), false);
    for (const StateColumn &record : columns) {
        auto place = static_cast<std::size_t>(record.order);
        if (taken[place])
            return false;
        taken[place] = true;
    }
    return true;
}

} // namespace

// Records are stored by column index, though the loop walks from the left. If the control's order
// is 2, 0, 1, place 0 is written to record 2, place 1 to record 0 and place 2 to record 1. Three
// columns give 20 + 3 * 12 = 56 bytes.
std::vector<BYTE> CListBase::GetStateBlock() const
{
    int count = GetColumnCount();
    std::vector<int> order(static_cast<std::size_t>(count));
    if (count > 0)
        m_list.GetColumnOrderArray(order.data(), count);
    std::vector<BYTE> block(sizeof(StateHeader) + sizeof(StateColumn) * static_cast<std::size_t>(count));
    StateHeader header{state_magic, 0, state_version, static_cast<WORD>(count), m_sortColumn,
                       static_cast<BYTE>(m_ascending ? 1 : 0), {}};
    for (int place = 0; place < count; ++place) {
        int column = order[static_cast<std::size_t>(place)];
        auto at = static_cast<std::size_t>(column);
        // A hidden column has width 0 in the control, so its width when shown must come from
        // m_widths.
        int width = m_visible[at] ? m_list.GetColumnWidth(column) : m_widths[at];
        StateColumn record{place, width, static_cast<BYTE>(m_visible[at] ? 1 : 0), {}};
        std::memcpy(block.data() + sizeof header + sizeof record * at, &record, sizeof record);
    }
    // The header goes in before the sum is taken, since the sum covers its fields from version on.
    // The second copy then puts the finished checksum in place, which lies ahead of the summed
    // bytes.
    std::memcpy(block.data(), &header, sizeof header);
    header.checksum = state_checksum(block.data() + checksum_start, block.size() - checksum_start);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

// The whole block is checked before a member or the control is changed, so a refused block leaves
// the list as it was.
BOOL CListBase::SetStateBlock(const BYTE *pData, UINT nBytes)
{
    int count = GetColumnCount();
    StateHeader header{};
    // The exact size comes first: the header copy, the checksum and the copy of the records all
    // read pData on the strength of it.
    if (!pData || nBytes != sizeof header + sizeof(StateColumn) * static_cast<std::size_t>(count))
        return FALSE;
    std::memcpy(&header, pData, sizeof header);
    if (header.magic != state_magic || header.version != state_version || header.columns != count ||
        header.checksum != state_checksum(pData + checksum_start, nBytes - checksum_start) ||
        header.sort_column < -1 || header.sort_column >= count || header.ascending > 1)
        return FALSE;
    std::vector<StateColumn> columns(static_cast<std::size_t>(count));
    std::memcpy(columns.data(), pData + sizeof header, sizeof(StateColumn) * columns.size());
    std::vector<int> order(columns.size());
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const StateColumn &record = columns[column];
        bool hidden_first = column == 0 && !record.visible;
        if (record.order < 0 || record.order >= count || record.width < 0 || record.width > widest_column ||
            record.visible > 1 || hidden_first)
            return FALSE;
        // Turns place by column into column by place: orders 2, 0, 1 become 1, 2, 0. A repeated
        // place overwrites a slot here and is refused below.
        order[static_cast<std::size_t>(record.order)] = static_cast<int>(column);
    }
    if (!places_are_distinct(columns))
        return FALSE;
    for (int column = 0; column < count; ++column) {
        const StateColumn &record = columns[static_cast<std::size_t>(column)];
        m_widths[static_cast<std::size_t>(column)] = record.width;
        m_visible[static_cast<std::size_t>(column)] = record.visible != 0;
        // Width 0 hides the column, while m_widths keeps the width to show it with again.
        m_list.SetColumnWidth(column, record.visible ? record.width : 0);
    }
    m_list.SetColumnOrderArray(count, order.data());
    SortBy(header.sort_column, header.ascending);
    return TRUE;
}

BOOL CListBase::SaveState(LPCTSTR lpszSection, LPCTSTR lpszEntry) const
{
    CWinApp *app = AfxGetApp();
    std::vector<BYTE> block = GetStateBlock();
    return app && app->WriteProfileBinary(lpszSection, lpszEntry, block.data(), static_cast<UINT>(block.size()));
}

BOOL CListBase::LoadState(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    CWinApp *app = AfxGetApp();
    LPBYTE data = nullptr;
    UINT bytes = 0;
    if (!app || !app->GetProfileBinary(lpszSection, lpszEntry, &data, &bytes))
        return FALSE;
    // GetProfileBinary allocates the bytes with new[] and leaves them to the caller, so they are
    // freed here whether or not the block is accepted.
    std::unique_ptr<BYTE[]> owned(data);
    return SetStateBlock(data, bytes);
}
