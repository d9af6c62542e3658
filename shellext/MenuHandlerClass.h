// The class of the context-menu handler, and the name its registry keys carry.
#pragma once

#include <afx.h>
#include <objbase.h>

#define MENU_HANDLER_NAME "SimpleShlExtFernwold"

extern const CLSID CLSID_DeleteMenuExt;

// The class id as the registry keys spell it: braces, upper-case digits, ANSI.
CString GetMenuHandlerClassText();
