/*
 * Joins a file name to the system directory, adding the backslash only where the directory lacks
 * one.
 */
#include "engine/SystemFile.h"

CString GetSystemFilePath(LPCSTR fileName)
{
    char directory[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    // A length above MAX_PATH is the size needed, not a count of copied characters, so the
    // directory then counts as empty.
    CString path(directory, length <= MAX_PATH ? static_cast<int>(length) : 0);
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    path += fileName;
    return path;
}
