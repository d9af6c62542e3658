// What a row of the right pane stands for, kept with the row: commands act on this record,
// never on the row's text, which is compacted and may read alike for two different paths.
#pragma once

#include <afx.h>

enum RowKind {
    ROW_NORMAL = 0,
    ROW_HEADING = 1,
    ROW_SEPARATOR = 2,
};

// What a data row names.
enum PaneRowSubject {
    ROW_NOTHING,     // headings, blank rows and separators
    ROW_DRIVE,       // a drive of the computer; path is its root X:\ .
    ROW_SAVED,       // a saved volume; path is the stored path, index its place in the store
    ROW_REGISTERED,  // a registered drive; index its place in the registered list
    ROW_SEARCH_HIT,  // a container the search found; path is its full path
};

struct PaneRow {
    int kind = ROW_NORMAL;
    PaneRowSubject subject = ROW_NOTHING;
    CString path;
    int index = -1;
    CString text;
};
