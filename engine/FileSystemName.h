// The name of the file system on a drive, as the system reports it ("FAT", "FAT32", "NTFS").
// Shared by the program's drive list and the secure-delete extension's detection, so it needs
// nothing but kernel32.
#pragma once

#include <afxstr.h>

// Empty when the system cannot tell (no drive, no medium, an unrecognised volume).
CString GetFileSystemName(LPCSTR driveRoot);
