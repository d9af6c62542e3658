// The driver client's message boxes and the string-table texts it uses. Nothing is
// shown while DriverQuietFlag is set: the caller reports the outcome itself.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include "app/resource.h"

CString LoadEngineString(UINT id);
int ShowDriverMessage(UINT id, UINT type = MB_OK);
int ShowDriverText(LPCSTR text, UINT type = MB_OK);
