// Whether a drive that just showed up is one the user registered.
#include "engine/RegisteredDrives.h"

// A newly arrived drive's file system may not answer at once.
static const DWORD SettlePause = 2000;

// The drive's answer: 1 when it may stay (option off counts as 0), 0 when it is not registered.
static BOOL RegisteredOrUnknown(const CString &driveRoot, BOOL *unregistered)
{
    *unregistered = FALSE;
    if (RegisteredDriveList::IsPermitOnlyRegistered() == 0)
        return FALSE;
    DWORD serial = 0;
    if (!GetVolumeInformationA(driveRoot, NULL, 0, &serial, NULL, NULL, NULL, 0))
        return TRUE;
    Sleep(SettlePause);
    if (RegisteredDriveList::Find(CString(), serial) >= 0)
        return TRUE;
    *unregistered = TRUE;
    return FALSE;
}

BOOL IsDriveRegistered(const CString &driveRoot)
{
    BOOL unregistered = FALSE;
    return RegisteredOrUnknown(driveRoot, &unregistered);
}

BOOL CheckRegisteredDrive(const CString &driveRoot)
{
    BOOL unregistered = FALSE;
    BOOL result = RegisteredOrUnknown(driveRoot, &unregistered);
    if (unregistered)
        EjectDrive(driveRoot);
    return result;
}
