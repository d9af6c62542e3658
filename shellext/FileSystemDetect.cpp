/*
 * Finds the file system behind a path and prepares a new run; DetectFileSystem must come before
 * any path is noted, because the removal list exists only after it.
 */
#include "shellext/FileSystemDetect.h"

#include "shellext/FatScrubber.h"
#include "shellext/RawVolume.h"

#include <windows.h>

int FatState = FAT_STATE_OTHER;

CString GetFileSystemName(LPCSTR DriveRoot)
{
    char Name[MAX_PATH + 1] = {};
    if (!GetVolumeInformationA(DriveRoot, NULL, 0, NULL, NULL, NULL, Name, sizeof(Name)))
        return CString();
    return CString(Name);
}

void DetectFileSystem(LPCSTR Path)
{
    CString Folder(Path);
    if (Folder.IsEmpty() || Folder[Folder.GetLength() - 1] != '\\')
        Folder += '\\';
    CString Root = Folder.Left(3);
    // This marks the list as not created, so CreateRemovalList has to come last.
    CloseFatScrub();
    ResetRawVolumeState();
    FatState = FAT_STATE_OTHER;
    CString Name = GetFileSystemName(Root);
    if (Name.CompareNoCase("FAT32") == 0)
        FatState = FAT_STATE_FAT32;
    else if (Name.CompareNoCase("FAT") == 0)
        FatState = FAT_STATE_FAT;
    else if (Name.CompareNoCase("NTFS") == 0)
        FatState = FAT_STATE_NTFS;
    CreateRemovalList();
}

BOOL IsFatState(int State)
{
    // Relies on the four FAT values being consecutive, 1 to 4.
    return State >= FAT_STATE_FAT && State <= FAT_STATE_FAT32;
}
