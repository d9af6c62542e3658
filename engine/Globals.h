// Process-wide variables shared by the UI thread and the volume-creation worker.
#pragma once

#include <windef.h>

#include <atomic>

#include "engine/SortStringArray.h"

// The files that make a prepared removable drive, in the order they are written, checked and
// removed.
constexpr int DEVICE_PROGRAM_FILE_COUNT = 8;
extern const CString DeviceProgramFiles[DEVICE_PROGRAM_FILE_COUNT];

// Name and display name of the temporary driver service.
extern const CString DriverServiceName;

// The drive the Uninstall Volume dialog chose, for its uninstall step.
extern CString UninstallDriveRoot;

// The registered removable drives: the permit-only-registered option, whether the list was read,
// the path of its file and the serials with their names at the same indexes.
namespace RegisteredDriveList {
extern int PermitOption;
extern BOOL Loaded;
extern CString FilePath;
extern CDWordArray Serials;
extern CSortStringArray Names;
} // namespace RegisteredDriveList

// While 1, the engine shows no message boxes: the caller reports the outcome itself.
extern std::atomic<int> DriverQuietFlag;

// Set by the driver client before each mount or dismount request, so that the drive arrival or
// removal that follows is known as the program's own; cleared again by the client when the
// request fails and otherwise by the shell media handler at the end of the event.
extern std::atomic<int> OwnMountInProgress;
