/*
 * Defines the process-wide variables and the small protocol that marks a drive event as the
 * program's own.
 */
#include "engine/Globals.h"

#include <windows.h>

#include <cctype>

std::atomic<int> DriverQuietFlag{0};
std::atomic<int> OwnMountInProgress{0};
std::atomic<int> OwnMountDrive{-1};

void BeginOwnMount(int drive)
{
    // The drive is stored before the flag is raised, so a thread that sees the flag also finds the
    // drive; EndOwnMount lowers the flag first for the same reason.
    OwnMountDrive = drive;
    OwnMountInProgress = 1;
}

void EndOwnMount()
{
    OwnMountInProgress = 0;
    OwnMountDrive = -1;
}

BOOL IsOwnMountDrive(LPCSTR driveRoot)
{
    if (OwnMountInProgress == 0 || driveRoot == NULL || driveRoot[0] == '\0')
        return FALSE;
    // Only the first letter counts, in either case: "d:\" gives 3.
    char letter = static_cast<char>(::toupper(static_cast<unsigned char>(driveRoot[0])));
    return letter - 'A' == OwnMountDrive;
}

const CString DeviceProgramFiles[DEVICE_PROGRAM_FILE_COUNT] = {
    "autorun.inf", "Korvana.exe", "Korvdrv.sys", "dyndtc.qvd",
    "MFC71.dll",   "msvcr71.dll", "Mount.lnk",   "Unmount.lnk",
};

const CString DriverServiceName("Velmor");

CString UninstallDriveRoot;

namespace RegisteredDriveList {
int PermitOption = 0;
BOOL Loaded = FALSE;
CString FilePath;
CDWordArray Serials;
CSortStringArray Names;
} // namespace RegisteredDriveList

std::atomic<HANDLE> CreationFileHandle{INVALID_HANDLE_VALUE};
std::atomic<int> CreationCancelled{0};
std::atomic<int> CreateRetryPass{0};
std::atomic<int> CreationRetryPass{0};
std::atomic<BOOLEAN> FormatExResult{0};
