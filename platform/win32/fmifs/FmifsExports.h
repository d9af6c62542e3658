// fmifs.dll's exports, each in a file of its own, gathered into the module's table.
#pragma once

#include <fmifs.h>

namespace win32::fmifs {

VOID WINAPI FormatEx(PWCHAR DriveRoot, FMIFS_MEDIA_TYPE MediaType, PWCHAR FileSystemName, PWCHAR Label,
                     BOOL QuickFormat, ULONG ClusterSize, PFMIFSCALLBACK Callback);
VOID WINAPI Chkdsk(PWCHAR DriveRoot, PWCHAR FileSystemName, BOOL CorrectErrors, BOOL Verbose, BOOL CheckOnlyIfDirty,
                   BOOL ScanDrive, PVOID Reserved1, PVOID Reserved2, PFMIFSCALLBACK Callback);

} // namespace win32::fmifs
