// A text of the program's string table, from the module that serves its resources.
#pragma once

#include <afxstr.h>

inline CString LoadProgramString(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
