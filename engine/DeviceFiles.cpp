// The prepared drive's files: the marker inside a mounted volume that tells the volume was made
// for a removable drive, and the attributes of the program files beside its container.
#include "engine/DriverClient.h"
#include "engine/DriverMessages.h"

#include <shlwapi.h>

#include <cstdio>

static const DWORD DeviceFileHiddenAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

static CString MarkerPath(LPCSTR driveRoot)
{
    CString path;
    // Only the letter of the root is used, so "E:" and "E:\" both give "E:\DynDet".
    path.Format("%c:\\DynDet", driveRoot[0]);
    return path;
}

void CDriverClient::WriteDynDetMarker(LPCSTR driveRoot)
{
    CString path = MarkerPath(driveRoot);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    static const char Marker[] = "DYNDETECT\r\n";
    DWORD written = 0;
    // The terminating NUL stays out of the file: 9 letters and the line end make 11 bytes.
    WriteFile(file, Marker, sizeof Marker - 1, &written, NULL);
    CloseHandle(file);
    SetFileAttributesA(path, FILE_ATTRIBUTE_HIDDEN);
}

BOOL CDriverClient::HasDynDetMarker(LPCSTR driveRoot)
{
    CString path = MarkerPath(driveRoot);
    // Setting attributes fails on a missing file, so this already answers for most drives without
    // a marker. On success the hidden attribute is gone and has to be put back below.
    if (!SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL))
        return FALSE;
    if (!PathFileExistsA(path))
        return FALSE;
    SetFileAttributesA(path, FILE_ATTRIBUTE_HIDDEN);
    return TRUE;
}

// Zero and negative values of hide both make the files plain again.
void CDriverClient::SetDeviceFilesAttributes(LPCSTR driveRoot, int hide, BOOL skipContainer)
{
    DWORD attributes = (hide > 0) ? DeviceFileHiddenAttributes : FILE_ATTRIBUTE_NORMAL;
    CString names[5] = {"dyndtc.qvd", LoadEngineString(IDS_PROGRAM_FILE), LoadEngineString(IDS_DRIVER_FILE),
                        "MFC71.dll", "msvcr71.dll"};
    // The container is entry 0, so skipping it means starting at 1. A name that is missing on the
    // drive does not stop the loop.
    for (int i = skipContainer ? 1 : 0; i < 5; i++) {
        CString path;
        path.Format("%c:\\%s", driveRoot[0], static_cast<LPCSTR>(names[i]));
        SetFileAttributesA(path, attributes);
    }
}
