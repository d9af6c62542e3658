/*
 * Loads string-table texts and shows message boxes, returning 0, which is no button's id, when
 * quiet.
 */
#include "engine/DriverMessages.h"

#include "engine/Globals.h"

#include <afxwin.h>

CString LoadEngineString(UINT id)
{
    CString text;
    // An unknown id leaves the text empty.
    text.LoadString(id);
    return text;
}

int ShowDriverMessage(UINT id, UINT type)
{
    if (DriverQuietFlag)
        return 0;
    return AfxMessageBox(id, type);
}

int ShowDriverText(LPCSTR text, UINT type)
{
    if (DriverQuietFlag)
        return 0;
    return AfxMessageBox(text, type);
}
