/*
 * Asks Windows for the file system's name on a drive root and returns it.
 */
#include "engine/FileSystemName.h"

#include <windows.h>

CString GetFileSystemName(LPCSTR driveRoot)
{
    char name[MAX_PATH + 1] = "";
    if (!GetVolumeInformationA(driveRoot, NULL, 0, NULL, NULL, NULL, name, MAX_PATH))
        return CString();
    return name;
}
