// Adds an attached external drive to the registered-drive list, by which the removable-drive
// pass lets it stay while only registered drives are permitted.
#pragma once

#include "engine/DriverClient.h"
#include "engine/VolumeStore.h"

#include <afxlistkit.h>
#include <afxwin.h>

class CDlgLeft;
class CDlgRight;

class CRegmedia : public CDialog {
public:
    CRegmedia(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);
    // The main window's panes, which show the registered drives after a registration; a dialog
    // given none leaves them as they are.
    void SetPanes(CDlgLeft *left, CDlgRight *right)
    {
        m_Left = left;
        m_Right = right;
    }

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
    // The tree's "Registered Drive List" selected and the right pane redrawn.
    void ShowRegisteredDrives();
    CString OfferedDriveName(const CString &root) const;
    BOOL FindDriveSerial(const CString &root, DWORD *serial) const;

    CFont m_TitleFont;
    CImageList m_Images;
    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
    CDlgLeft *m_Left;
    CDlgRight *m_Right;
};
