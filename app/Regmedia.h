// Adds an attached external drive to the registered-drive list, by which the removable-drive
// pass lets it stay while only registered drives are permitted.
#pragma once

#include "engine/DriverClient.h"
#include "engine/VolumeStore.h"

#include <afxlistkit.h>
#include <afxwin.h>

class CRegmedia : public CDialog {
public:
    CRegmedia(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);

    CBitmap m_Background;
    CListCtrlEx m_DriveList;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClickedRegister();
    afx_msg void OnClickedClose();
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void FillDriveList();
    CString OfferedDriveName(const CString &root) const;
    BOOL FindDriveSerial(const CString &root, DWORD *serial) const;

    CFont m_TitleFont;
    CImageList m_Images;
    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
};
