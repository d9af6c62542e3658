// Which file system holds the deleted items, decided once per delete run.
#pragma once

#include <afxwin.h>

// The module-wide file-system state of the run; FAT_STATE_FAT until the boot sector tells the type.
enum FAT_STATE_VALUE {
    FAT_STATE_OTHER = 0,
    FAT_STATE_FAT = 1,
    FAT_STATE_FAT12 = 2,
    FAT_STATE_FAT16 = 3,
    FAT_STATE_FAT32 = 4,
    FAT_STATE_NTFS = 5,
};
extern int FatState;

// The name GetVolumeInformationA gives the volume of DriveRoot ("C:\"); empty when the call fails.
CString GetFileSystemName(LPCSTR DriveRoot);

// Starts a run on the volume of Path: closes the previous scrub, resets the raw-volume state, sets
// FatState from the file-system name and creates an empty removal list.
void DetectFileSystem(LPCSTR Path);

// TRUE for FAT_STATE_FAT, FAT_STATE_FAT12, FAT_STATE_FAT16 and FAT_STATE_FAT32.
BOOL IsFatState(int State);
