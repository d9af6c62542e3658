// The Mount Volume dialog, and the program's common mount call behind it.
#pragma once

#include "engine/DriverClient.h"

#include <afxwin.h>

class CVolumeStore;

class CDlgMountVol : public CDialog {
public:
    CDlgMountVol(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);

    // Mounts `volumePath` (a container or a drive root) on `targetRoot` ("%c:\"). The caller
    // decides whether the driver client may show its own messages (DriverQuietFlag). An object
    // without a window may call it from any thread.
    BOOL MountWithPassword(LPCSTR volumePath, LPCSTR targetRoot, LPCSTR password);

private:
    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
};
