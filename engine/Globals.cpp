#include "engine/Globals.h"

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
