#include "app/DlgUnmountVol.h"

#include "app/resource.h"

CDlgUnmountVol::CDlgUnmountVol(CDriverClient &driverClient, CWnd *pParent)
    : CDialog(IDD_UNMOUNT_VOLUME, pParent), m_DriverClient(driverClient)
{
}

BOOL CDlgUnmountVol::UnmountEntry(int index, LPCSTR driveRoot)
{
    CString drive = index == -1 ? CString(driveRoot) : m_MountedList.GetItemText(index, 0);
    return m_DriverClient.Unmount(drive, FALSE, m_hWnd);
}
