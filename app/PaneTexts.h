// How the panes write paths and sizes.
#pragma once

#include <afx.h>

// Paths longer than this many characters are shown compacted, to this width with the terminator.
#define PANE_PATH_WIDTH 30

BOOL IsDevicePath(const CString &path);
CString CompactedPanePath(const CString &path);
// A size as the search rows show it: "12.34 MB" becomes "12MB", "12 MB" stays.
CString SearchSizeText(ULONGLONG size);
// The drive root in a text's "(X:)", or empty when it has no "(" after its start.
CString DriveInParentheses(const CString &text);
// The drive root "X:\" from the character before a text's first ":", or empty.
CString DriveBeforeColon(const CString &text);
