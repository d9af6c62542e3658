// shlwapi: the path helpers the programs use.
#pragma once

#include "windef.h"

BOOL WINAPI PathFileExistsA(LPCSTR pszPath);
// Shortens a path to at most cchMax - 1 characters, "..." standing for what was left out.
BOOL WINAPI PathCompactPathExA(LPSTR pszOut, LPCSTR pszSrc, UINT cchMax, DWORD dwFlags);
