// The Drive list dialog: every removable, fixed and CD-ROM drive with its type, size, cipher and
// file system; its Property button opens the Property dialog of the selected drive.
#pragma once

#include "app/ECListCtrlEx.h"
#include "engine/DriverClient.h"

#include <afxwin.h>

class CVolumeStore;

class CDlgDriveList : public CDialog {
public:
    CDlgDriveList(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);

    void FillDriveList();

    CECListCtrlEx m_DriveList;
    CButton m_PropertyButton;
    CButton m_CloseButton;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnProperty();
    DECLARE_MESSAGE_MAP()

private:
    void AddDriveRow(HIMAGELIST images, LPCSTR root);

    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
};
