/*
 * Restores sort, widths, visibility and order of a list's columns from a packed block, which
 * RestorePaneColumnState reads from the profile and ApplyPaneColumnState checks before use.
 */
#include "app/PaneColumnState.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

static const char StateSection[] = "Settings";
static const char StateEntry[] = "Overview";

BOOL ApplyPaneColumnState(CListCtrlEx &list, const BYTE *data, UINT bytes)
{
    PaneColumnStateHeader header;
    if (!data || bytes < sizeof header)
        return FALSE;
    std::memcpy(&header, data, sizeof header);
    int columns = list.GetColumnCount();
    // The count is matched to the list first, so the size product below stays small; three columns
    // need 8 + 3 * 9 = 35 bytes.
    if (header.count != static_cast<DWORD>(columns) ||
        bytes != sizeof header + header.count * sizeof(PaneColumnStateEntry))
        return FALSE;
    if (std::labs(header.sortColumn) > columns)
        return TRUE;
    // A sortColumn of -3 sorts column 2 descending; 0 leaves the sort alone.
    if (header.sortColumn != 0)
        list.SortBy(static_cast<int>(std::labs(header.sortColumn)) - 1, header.sortColumn > 0);

    std::vector<int> order(columns);
    for (int column = 0; column < columns; ++column) {
        PaneColumnStateEntry entry;
        std::memcpy(&entry, data + sizeof header + column * sizeof entry, sizeof entry);
        if (entry.position >= static_cast<DWORD>(columns))
            return TRUE;
        // The order array is indexed by position and holds column numbers, hence the range check
        // before it.
        order[entry.position] = column;
        list.SetColumnWidth(column, static_cast<int>(entry.width));
        list.ShowColumn(column, !entry.hidden);
    }
    list.SetColumnOrderArray(columns, order.data());
    return TRUE;
}

BOOL RestorePaneColumnState(CListCtrlEx &list)
{
    CWinApp *app = AfxGetApp();
    LPBYTE data = NULL;
    UINT bytes = 0;
    if (!app || !app->GetProfileBinary(StateSection, StateEntry, &data, &bytes))
        return FALSE;
    // GetProfileBinary allocates the block with new[], and the caller must free it.
    std::unique_ptr<BYTE[]> owned(data);
    return ApplyPaneColumnState(list, data, bytes);
}
