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
// request fails and otherwise by the shell media handler at the end of that drive's event.
extern std::atomic<int> OwnMountInProgress;
// The drive (0 for A:) of the request OwnMountInProgress stands for, -1 while none is: only that
// drive's event is the program's own, and another drive's event in the meantime is handled.
extern std::atomic<int> OwnMountDrive;
// Raises OwnMountInProgress for the drive, and lowers it again.
void BeginOwnMount(int drive);
void EndOwnMount();
// Whether the shell event for the root is the one of the program's own pending request.
BOOL IsOwnMountDrive(LPCSTR driveRoot);

// The target a volume creation is writing; INVALID_HANDLE_VALUE while none is.
extern std::atomic<HANDLE> CreationFileHandle;
// Set by a cancel of the creation: the writer stops before its next write and closes the target
// itself, so that no write reaches a file that took over the handle's number.
extern std::atomic<int> CreationCancelled;
// 1 during the repeated pass of CDriverClient::CreateVolume.
extern std::atomic<int> CreateRetryPass;
// 1 while the creation worker runs the whole creation a second time.
extern std::atomic<int> CreationRetryPass;
// What the formatting library reported at the end of the last format.
extern std::atomic<BOOLEAN> FormatExResult;
