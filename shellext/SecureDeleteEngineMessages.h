// What the engine tells its user: each box names the item it is about, so the user knows which
// file or folder was kept.
#pragma once

#include "shellext/resource.h"

#include <afxwin.h>

// The string `id`, or the fallback when the module has none, so a box is never empty.
CString LoadEngineText(UINT id, LPCSTR fallback);
void ShowEngineMessage(const CString &text, UINT icon = MB_ICONEXCLAMATION);
