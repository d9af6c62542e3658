// Korvana's main window: the two panes in docking bars, the toolbar, the status bar and the
// notification-area icon, and the program's automatic behaviour: the start-up actions, Mount All
// and Unmount All, the unmount on closing, at log-off and after a time without input, the
// removable-drive pass and the orderly quit. Closing the window only hides it.
#pragma once

#include "app/DlgLeft.h"
#include "app/DlgRight.h"
#include "app/TrueColorToolBar.h"

#include <afxcoolbar.h>
#include <afxext.h>
#include <afxwin.h>

class CTrayIcon;

// The frame's window timers.
#define IDT_IDLE_UNMOUNT 2
#define IDT_DRIVE_POLL 3
#define IDLE_UNMOUNT_PERIOD 30000
#define DRIVE_POLL_PERIOD 5000

// The frame's own window class, by which a second start finds the running instance.
#define MAIN_FRAME_CLASS "KorvanaMainFrame"

// Where the main window lies whenever it is shown or hidden.
#define MAIN_WINDOW_LEFT 10
#define MAIN_WINDOW_TOP 20
#define MAIN_WINDOW_WIDTH 840
#define MAIN_WINDOW_HEIGHT 550

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;

    void SetStatusText(LPCTSTR text);
    BOOL UpdateTrayIcon();
    void StartIdleTimer();
    void StopIdleTimer();
    void StartDrivePollTimer();
    void StopDrivePollTimer();
    // FALSE when the user cancelled.
    BOOL MountAll();
    // FALSE when some drive did not unmount.
    BOOL UnmountAll();

    CCoolBar m_LeftBar;
    CCoolBar m_RightBar;
    CDlgRight m_DlgRight;
    CDlgLeft m_DlgLeft;
    CStatusBar m_StatusBar;
    CTrueColorToolBar m_ToolBar;
    CTrayIcon *m_pTrayIcon;
    UINT m_TrayMessage;
    HICON m_TrayIconHandle;
    UINT_PTR m_IdleTimer;
    UINT_PTR m_DrivePollTimer;
    BOOL m_Shown;
    BOOL m_Exiting;
    BOOL m_MountAllRunning;

    // Every 30 seconds while the idle timer runs.
    void CheckIdleUnmount();
    // The start-up actions: posted by start-up, by a second start and by the tray's Open.
    void RunStartupActions();
    void QuitQuietly();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    // Commands of the menu, the toolbar and the tray menu.
    afx_msg void OnTrayOpen();
    afx_msg void OnTrayExit();
    afx_msg void OnTrayMountAll();
    afx_msg void OnTrayUnmountAll();
    afx_msg void OnMountAll();
    afx_msg void OnUnmountAll();
    afx_msg void OnViewRefresh();
    afx_msg void OnChangePassword();
    afx_msg void OnOpenHelp();
    afx_msg void OnViewActivityLog();
    afx_msg void OnMount();
    afx_msg void OnUnmount();
    afx_msg void OnViewDriveList();
    afx_msg void OnViewMounted();
    afx_msg void OnViewVolumeList();
    afx_msg void OnViewSearch();
    afx_msg void OnSaveVolumeInfo();
    afx_msg void OnDeleteVolumeInfo();
    afx_msg void OnUpdateViewActivityLog(CCmdUI *pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    int CreateBars();
    int CreatePanes();
    BOOL MountSavedVolume(const CString &path, BOOL skipDisabled, BOOL &cancelled);
};
