// The Unmount Volume dialog, and the program's common unmount call behind it.
#pragma once

#include "app/ECListCtrlEx.h"
#include "app/VolumeDialogLook.h"
#include "engine/DriverClient.h"

#include <afxwin.h>

class CVolumeViewCalls;

class CDlgUnmountVol : public CDialog {
public:
    explicit CDlgUnmountVol(CDriverClient &driverClient, CWnd *pParent = NULL);

    // Unmounts `driveRoot` ("%c:\") when `index` is -1, else the drive of that row of the list.
    // Not forced: the driver client retries a drive in use and asks whether to force it. Callers
    // without a window (Unmount All, "/Uninstall") pass -1; any thread may call it so.
    BOOL UnmountEntry(int index, LPCSTR driveRoot);

    // The right pane, refreshed after each unmount; none by default.
    void SetViewCalls(CVolumeViewCalls *viewCalls) { m_ViewCalls = viewCalls; }

    void FillMountedList();

    CECListCtrlEx m_MountedList;
    CButton m_UnmountAllButton;
    CButton m_UnmountButton;
    CButton m_CloseButton;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnUnmount();
    afx_msg void OnUnmountAll();
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshView();

    CDriverClient &m_DriverClient;
    CVolumeViewCalls *m_ViewCalls;
    CVolumeDialogLook m_Look;
};
