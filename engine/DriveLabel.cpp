// A drive's label, as the mount sets it and the unmount takes it back.
#include "engine/DriverClient.h"
#include "engine/MountSupport.h"

CString DriveRootWithBackslash(LPCSTR drive)
{
    CString root;
    root.Format("%c:\\", drive[0]);
    return root;
}

BOOL SetDriveLabel(HWND, LPCSTR driveRoot, LPCSTR label)
{
    return SetVolumeLabelA(DriveRootWithBackslash(driveRoot), label);
}
