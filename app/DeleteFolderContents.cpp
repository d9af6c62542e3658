#include "app/DynType.h"

static BOOL IsDotEntry(const char *name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// A link or a mounted file system is someone else's data: it is left where it is, neither
// followed nor removed.
static BOOL IsForeignEntry(const WIN32_FIND_DATAA &entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

static BOOL RemoveEntry(const CString &path, const WIN32_FIND_DATAA &entry)
{
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return DeleteFileA(path);
    // A folder that could not be emptied stays, and the walk goes on beside it.
    if (!DeleteFolderContents(path))
        return TRUE;
    return RemoveDirectoryA(path);
}

BOOL DeleteFolderContents(const CString &path)
{
    CString folder = path;
    if (folder.Right(1) != "\\")
        folder += "\\";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(folder + "*.*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return TRUE;
    BOOL finished = TRUE;
    do {
        if (IsDotEntry(entry.cFileName) || IsForeignEntry(entry))
            continue;
        finished = RemoveEntry(folder + entry.cFileName, entry);
    } while (finished && FindNextFileA(search, &entry));
    FindClose(search);
    return finished;
}
