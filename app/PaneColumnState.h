// The pane's column state in the profile (section "Settings", entry "Overview"): a count, the
// sort column and one entry a column. Nothing writes it; a block left there is honoured.
#pragma once

#include <afxlistkit.h>

#include <cstddef>

#pragma pack(push, 1)
struct PaneColumnStateHeader {
    DWORD count;
    LONG sortColumn; // 1-based, negative for descending, 0 for none
};
struct PaneColumnStateEntry {
    BYTE hidden;
    DWORD width;
    DWORD position;
};
#pragma pack(pop)
static_assert(sizeof(PaneColumnStateHeader) == 8 && offsetof(PaneColumnStateHeader, sortColumn) == 4);
static_assert(sizeof(PaneColumnStateEntry) == 9 && offsetof(PaneColumnStateEntry, width) == 1 &&
              offsetof(PaneColumnStateEntry, position) == 5);

// Applies a block to the list: FALSE, and nothing changed, when its size or count does not fit
// the list; a sort number or position out of range ends the restore there.
BOOL ApplyPaneColumnState(CListCtrlEx &list, const BYTE *data, UINT bytes);
// Reads the profile entry and applies it when present.
BOOL RestorePaneColumnState(CListCtrlEx &list);
