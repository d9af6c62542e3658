// The framework's base classes the programs use: CString and the typed arrays.
#pragma once

#include <windows.h>

#include "afxstr.h"
#include "afxcoll.h"
