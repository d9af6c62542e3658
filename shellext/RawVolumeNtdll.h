// The ntdll calls the stream listing and the MFT scrubber make, found by name at run time.
#pragma once

#include <windef.h>
#include <winnt.h>

typedef NTSTATUS(NTAPI *PFN_NT_FS_CONTROL_FILE)(HANDLE File, HANDLE Event, PVOID ApcRoutine, PVOID ApcContext,
                                                PVOID IoStatusBlock, ULONG FsControlCode, PVOID InputBuffer,
                                                ULONG InputBufferLength, PVOID OutputBuffer, ULONG OutputBufferLength);
typedef NTSTATUS(NTAPI *PFN_NT_QUERY_INFORMATION_FILE)(HANDLE File, PVOID IoStatusBlock, PVOID FileInformation,
                                                       ULONG Length, ULONG FileInformationClass);
typedef ULONG(NTAPI *PFN_RTL_NT_STATUS_TO_DOS_ERROR)(NTSTATUS Status);

struct NTDLL_ENTRY_POINTS {
    PFN_NT_FS_CONTROL_FILE NtFsControlFile;
    PFN_NT_QUERY_INFORMATION_FILE NtQueryInformationFile;
    PFN_RTL_NT_STATUS_TO_DOS_ERROR RtlNtStatusToDosError;
    HMODULE Library;
};

// Loads ntdll.dll and looks the three up; loaded when the first and the last are found. On failure
// Entries holds nothing and the library is freed.
BOOL LoadNtdllEntryPoints(NTDLL_ENTRY_POINTS &Entries);
void FreeNtdllEntryPoints(NTDLL_ENTRY_POINTS &Entries);
