// The Select Drive dialog of the Uninstall Volume dialog: the computer's drives, less those
// whose device is saved as an encrypted partition or drive.
#pragma once

#include <afxwin.h>
#include <afxlistkit.h>

class CDriverClient;
class CVolumeStore;

class CDlgSelectUnfmtDrv : public CDialog {
    DECLARE_DYNAMIC(CDlgSelectUnfmtDrv)
public:
    CDlgSelectUnfmtDrv(CDriverClient &client, CVolumeStore &store, CWnd *pParent = NULL);

    // The root chosen by OK, "E:\".
    CString GetDriveRoot() const { return m_strDriveRoot; }

    CString m_strDriveRoot;
    CListCtrlEx m_DriveList;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void AddDriveRows();

    CDriverClient &m_Client;
    CVolumeStore &m_Store;
};
