// The removable drives the user registered, with the option that permits only them, and the
// ejection of any other removable drive that shows up.
#pragma once

#include "engine/Globals.h"

#include <cfgmgr32.h>
#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)
// One entry of QVreg.bin; the serial's four bytes are scattered through the filler at fixed
// places so that the file does not show the serials at a glance.
struct RegisteredDriveRecord {
    BYTE Filler[60];
    char Name[58];
};
#pragma pack(pop)
static_assert(sizeof(RegisteredDriveRecord) == 118, "QVreg.bin record");
static_assert(offsetof(RegisteredDriveRecord, Name) == 60, "QVreg.bin record");

namespace RegisteredDriveList {
void Load();
int IsPermitOnlyRegistered();
void SetPermitOnlyRegistered(int value);
int GetCount();
BOOL GetAt(int index, DWORD *serial, CString *name);
int Find(const CString &name, DWORD serial);
int Add(const CString &name, DWORD serial);
void RemoveAt(int index);
void ReadFile();
void WriteFile();
} // namespace RegisteredDriveList

BOOL CheckRegisteredDrive(const CString &driveRoot);
BOOL IsDriveRegistered(const CString &driveRoot);
void EjectDrive(const CString &driveRoot);
DEVINST FindDeviceInstance(DWORD deviceNumber, UINT driveType, LPCSTR dosDeviceName);
