// The Rename dialog: a new volume label for a drive on which a volume is mounted.
#pragma once

#include "engine/DriverClient.h"

#include <afxwin.h>

class CVolumeViewCalls;

class CRenameDlg : public CDialog {
public:
    explicit CRenameDlg(CDriverClient &driverClient, CWnd *pParent = NULL);

    // The right pane, refreshed after a label was set; none by default.
    void SetViewCalls(CVolumeViewCalls *viewCalls) { m_ViewCalls = viewCalls; }

    CComboBox m_DriveCombo;
    CString m_NewLabel;
    CButton m_RenameButton;
    CButton m_CancelButton;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CDriverClient &m_DriverClient;
    CVolumeViewCalls *m_ViewCalls;
};
