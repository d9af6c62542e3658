#include "engine/DriverMessages.h"

#include "engine/Globals.h"

#include <afxwin.h>

static const int EngineStringBytes = 1024;

CString LoadEngineString(UINT id)
{
    char text[EngineStringBytes] = {0};
    if (LoadStringA(GetModuleHandleA(NULL), id, text, sizeof text) <= 0)
        return CString();
    return text;
}

int ShowDriverMessage(UINT id, UINT type)
{
    if (DriverQuietFlag)
        return 0;
    return AfxMessageBox(LoadEngineString(id), type, 0);
}

int ShowDriverText(LPCSTR text, UINT type)
{
    if (DriverQuietFlag)
        return 0;
    return AfxMessageBox(text, type, 0);
}
