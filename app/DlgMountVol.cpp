#include "app/DlgMountVol.h"

#include "app/resource.h"

CDlgMountVol::CDlgMountVol(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_MOUNT_VOLUME, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore)
{
}

BOOL CDlgMountVol::MountWithPassword(LPCSTR volumePath, LPCSTR targetRoot, LPCSTR password)
{
    return m_DriverClient.Mount(volumePath, targetRoot, password, m_hWnd) != FALSE;
}
