// The Unmount Volume dialog, and the program's common unmount call behind it.
#pragma once

#include "engine/DriverClient.h"

#include <afxlistkit.h>
#include <afxwin.h>

class CDlgUnmountVol : public CDialog {
public:
    explicit CDlgUnmountVol(CDriverClient &driverClient, CWnd *pParent = NULL);

    // Unmounts `driveRoot` ("%c:\") when `index` is -1, else the drive of that row of the list.
    // Not forced: the driver client retries a drive in use and asks whether to force it. Callers
    // without a window (Unmount All, "/Uninstall") pass -1; any thread may call it so.
    BOOL UnmountEntry(int index, LPCSTR driveRoot);

private:
    CListCtrlEx m_MountedList;
    CDriverClient &m_DriverClient;
};
