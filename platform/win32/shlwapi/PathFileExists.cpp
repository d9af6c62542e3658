// PathFileExistsA: whether a file or folder of that name is there, by its attributes.
#include <shlwapi.h>
#include <windows.h>

BOOL WINAPI PathFileExistsA(LPCSTR pszPath)
{
    if (pszPath == nullptr)
        return FALSE;
    return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES;
}
