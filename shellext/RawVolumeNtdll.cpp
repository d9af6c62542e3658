/*
 * Loads ntdll.dll at run time and fills a table of its functions, which stays usable until
 * FreeNtdllEntryPoints releases the library.
 */
#include "shellext/RawVolumeNtdll.h"

#include <afxwin.h>

namespace {

// GetProcAddress gives every export as one pointer type; the cast through void (*)() says the
// caller knows the real one.
template <typename FUNCTION> FUNCTION ExportNamed(HMODULE Library, LPCSTR Name)
{
    return reinterpret_cast<FUNCTION>(reinterpret_cast<void (*)()>(GetProcAddress(Library, Name)));
}

} // namespace

BOOL LoadNtdllEntryPoints(NTDLL_ENTRY_POINTS &Entries)
{
    Entries = {};
    HMODULE Library = AfxLoadLibrary("ntdll.dll");
    if (Library == NULL)
        return FALSE;
    Entries.NtFsControlFile = ExportNamed<PFN_NT_FS_CONTROL_FILE>(Library, "NtFsControlFile");
    Entries.NtQueryInformationFile = ExportNamed<PFN_NT_QUERY_INFORMATION_FILE>(Library, "NtQueryInformationFile");
    Entries.RtlNtStatusToDosError = ExportNamed<PFN_RTL_NT_STATUS_TO_DOS_ERROR>(Library, "RtlNtStatusToDosError");
    // Stored before the check, because FreeNtdllEntryPoints releases the library through this
    // field.
    Entries.Library = Library;
    // NtQueryInformationFile may be missing after a successful load, so a caller must test it for
    // NULL before use.
    if (Entries.NtFsControlFile == NULL || Entries.RtlNtStatusToDosError == NULL) {
        FreeNtdllEntryPoints(Entries);
        return FALSE;
    }
    return TRUE;
}

// Clearing the table makes a second call do nothing.
void FreeNtdllEntryPoints(NTDLL_ENTRY_POINTS &Entries)
{
    if (Entries.Library != NULL)
        AfxFreeLibrary(Entries.Library);
    Entries = {};
}
