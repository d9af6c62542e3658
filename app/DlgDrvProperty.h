// The Property dialog: what the system and the driver know of one drive. It changes nothing.
#pragma once

#include "engine/DriverClient.h"

#include <afxwin.h>

class CVolumeStore;

class CDlgDrvProperty : public CDialog {
public:
    CDlgDrvProperty(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);
    ~CDlgDrvProperty() override;

    // The drive root ("C:\") whose properties the dialog shows; set before it runs.
    void SetDrive(LPCSTR driveRoot) { m_DriveRoot = driveRoot; }
    // Fills the fields from the system, the driver and the saved-volume store.
    void ReadProperties();

    CString m_DriveRoot;
    CString m_VolumeLabel;
    CString m_TypeText;
    CString m_FileSystemName;
    CString m_SizeText;
    CString m_KiveledText;
    CString m_Location;
    CString m_CipherName;
    CButton m_OkButton;
    CStatic m_DriveIcon;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;

private:
    void ReadMountedProperties();

    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
    HICON m_LargeIcon;
};

// The Property dialog of `driveRoot`, modal and owned by no window: the right pane's Property
// command and the drive list's Property button open it so.
void ShowDriveProperty(LPCSTR driveRoot, CDriverClient &driverClient, CVolumeStore &volumeStore);
