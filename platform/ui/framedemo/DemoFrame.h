// The frame demonstration's main window: a menu bar, a true-colour toolbar with tips, a status
// bar with the commands' prompts, a folder tree docked on the left, a list of a thousand files
// docked along the top, and an icon in the notification area with its own menu. Its commands
// open the wizard, the open-file dialog and the folder browser.
#pragma once

#include "DemoWizard.h"
#include "Panes.h"

#include <afxwin.h>
#include <afxcoolbar.h>
#include <afxext.h>

namespace framedemo {

// The notification area's message for the frame's icon.
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 1;
constexpr UINT tray_icon_id = 1;
constexpr UINT tree_bar_id = AFX_IDW_CONTROLBAR_FIRST + 32;
constexpr UINT list_bar_id = AFX_IDW_CONTROLBAR_FIRST + 33;

class CDemoFrame : public CFrameWnd {
public:
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CCoolBar m_wndTreeBar;
    CCoolBar m_wndListBar;
    CTreePane m_treePane;
    CListPane m_listPane;
    // What the last dialog gave: a file's or folder's path, or the wizard's name.
    CString m_strChosen;
    BOOL m_bTrayIcon = FALSE;

    BOOL PreCreateWindow(CREATESTRUCT &cs) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnFileOpen();
    afx_msg void OnFileBrowse();
    afx_msg void OnToolsWizard();
    afx_msg void OnAppAbout();
    afx_msg void OnAppExit();
    afx_msg void OnTrayShow();
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateBars();
    void AddTrayIcon();
    void ShowTrayMenu();
    void ShowChosen(LPCTSTR lpszWhat, const CString &strChosen);
};

} // namespace framedemo
