// The Mount Volume dialog, and the program's common mount call behind it.
#pragma once

#include "app/ECListCtrlEx.h"
#include "app/VolumeDialogLook.h"
#include "engine/DriverClient.h"

#include <afxwin.h>

class CVolumeStore;
class CVolumeViewCalls;

class CDlgMountVol : public CDialog {
public:
    CDlgMountVol(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent = NULL);

    // Mounts `volumePath` (a container or a drive root) on `targetRoot` ("%c:\"). The caller
    // decides whether the driver client may show its own messages (DriverQuietFlag). An object
    // without a window may call it from any thread.
    BOOL MountWithPassword(LPCSTR volumePath, LPCSTR targetRoot, LPCSTR password);

    // The main window's panes and status line, told about each mount; none by default.
    void SetViewCalls(CVolumeViewCalls *viewCalls) { m_ViewCalls = viewCalls; }

    BOOL FillTargetDrives();
    void FillVolumeList();

    CButton m_MountAllButton;
    CButton m_MountButton;
    CButton m_CloseButton;
    CECListCtrlEx m_VolumeList;
    CComboBox m_TargetDrives;
    CString m_ShownText;
    CString m_VolumePath;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnMount();
    afx_msg void OnMountAll();
    afx_msg void OnBrowseContainer();
    afx_msg void OnVolumeSelected(NMHDR *pNMHDR, LRESULT *pResult);
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    DECLARE_MESSAGE_MAP()

private:
    BOOL AddVolumeRow(CImageList &images, const CString &storedPath);
    void ShowVolumePath(const CString &path);
    int MountWithPrompts(const CString &path, LPCSTR targetRoot, BOOL skipDisabled);
    void RefreshView();

    CDriverClient &m_DriverClient;
    CVolumeStore &m_VolumeStore;
    CVolumeViewCalls *m_ViewCalls;
    CVolumeDialogLook m_Look;
    // The full path (or drive root) each row mounts, at the index its row carries: a row's text
    // may be shortened, and a shortened text can stand for more than one saved path.
    CStringArray m_RowPaths;
};
