// shlwapi: the path helpers the programs use.
#pragma once

#include "windef.h"

BOOL WINAPI PathFileExistsA(LPCSTR pszPath);
