#include "engine/Globals.h"

#include <windows.h>

std::atomic<int> DriverQuietFlag{0};
std::atomic<int> OwnMountInProgress{0};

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
