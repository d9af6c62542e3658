// The framework's base classes the programs use: CString, the typed arrays, CObject.
#pragma once

#include <windows.h>

#include "afxstr.h"
#include "afxcoll.h"
#include "afxobject.h"
