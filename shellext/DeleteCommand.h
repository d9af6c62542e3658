// The secure-delete command, as the context menu's InvokeCommand runs it: refuse what must not
// go, measure the write speed, ask, and start a new engine with its progress window.
#pragma once

#include <afxcoll.h>
#include <afxwin.h>

// lpszLastName is the last name the menu read from the selection. S_OK when the command was
// refused or started, E_INVALIDARG when the user said No.
HRESULT RunDeleteCommand(HWND hwndOwner, LPCTSTR lpszLastName, const CStringArray &selection);
