// Removes the program from a prepared removable drive: its container is unmounted here, then
// the program files and the container are deleted from the drive's root.
#pragma once

#include "engine/DriverClient.h"
#include "engine/VolumeStore.h"

#include <afxwin.h>

class CDlgVolumeUninstall : public CDialog {
public:
    CDlgVolumeUninstall(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);

    static BOOL HasDeviceProgramFiles(const CString &driveRoot);
    static BOOL DeleteDeviceFiles(const CString &driveRoot);

    CButton m_UninstallButton;
    CButton m_CloseButton;
    CBitmap m_Background;
    CString m_DriveText;
    CString m_DriveRoot;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClickedSelectDrive();
    afx_msg void OnClickedUninstall();
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void UnmountDriveContainer();
    void ShowProgress(BOOL running);

    CFont m_TitleFont;
    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
};
