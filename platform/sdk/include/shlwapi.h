// shlwapi: the path helpers the programs use.
#pragma once

#include "windef.h"
#include "winerror.h"

BOOL WINAPI PathFileExistsA(LPCSTR pszPath);
// Shortens a path to at most cchMax - 1 characters, "..." standing for what was left out.
BOOL WINAPI PathCompactPathExA(LPSTR pszOut, LPCSTR pszSrc, UINT cchMax, DWORD dwFlags);

// A name a shell folder gave, as ANSI text; a wide string is freed on the way.
struct _STRRET;
struct _ITEMIDLIST;
HRESULT WINAPI StrRetToBufA(struct _STRRET *pstr, const struct _ITEMIDLIST *pidl, LPSTR pszBuf, UINT cchBuf);
