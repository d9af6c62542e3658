// Lists the computer's drives, less those saved as encrypted partitions or drives, and gives
// back the root of the one the user picks.
#pragma once

#include "engine/DriverClient.h"
#include "engine/VolumeStore.h"

#include <afxlistkit.h>
#include <afxwin.h>

class CDlgSelectUnfmtDrv : public CDialog {
public:
    CDlgSelectUnfmtDrv(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);

    // The chosen drive root after OK, for example E:\.
    CString GetDriveRoot() const { return m_DriveRoot; }

    CString m_DriveRoot;
    CListCtrlEx m_DriveList;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillDriveList();
    BOOL IsSavedAsDevice(const CString &devicePath, const CStringArray &storedPaths) const;
    void AppendDriveRow(int drive, const CString &root);

    CImageList m_Images;
    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
};
