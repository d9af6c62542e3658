// A string of the program's string table as a value.
#pragma once

#include <afx.h>

inline CString ResourceText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
