// The frame demonstration's main window.
#include "DemoFrame.h"

#include "FrameDemoIds.h"

#include <afxdlgs.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <iterator>

namespace framedemo {
namespace {

constexpr UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
constexpr int frame_width = 760;
constexpr int frame_height = 540;
constexpr int tree_bar_width = 170;
constexpr int list_bar_height = 170;
constexpr const char *file_filter = "Volumes (*.kv)|*.kv|All Files (*.*)|*.*||";

} // namespace

BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_BROWSE, OnFileBrowse)
ON_COMMAND(ID_TOOLS_WIZARD, OnToolsWizard)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_TRAY_SHOW, OnTrayShow)
ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
END_MESSAGE_MAP()

// The frame opens at the screen's corner at one size, so that its pictures compare.
BOOL CDemoFrame::PreCreateWindow(CREATESTRUCT &cs)
{
    cs.x = 0;
    cs.y = 0;
    cs.cx = frame_width;
    cs.cy = frame_height;
    return CFrameWnd::PreCreateWindow(cs);
}

int CDemoFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1 || !CreateBars())
        return -1;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    AddTrayIcon();
    return 0;
}

BOOL CDemoFrame::CreateBars()
{
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return FALSE;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, static_cast<int>(std::size(indicators))))
        return FALSE;
    CString title;
    title.LoadString(IDS_TREE_TITLE);
    if (!m_wndTreeBar.Create(title, this, CSize(tree_bar_width, 0), tree_bar_id, WS_CHILD | WS_VISIBLE | CBRS_LEFT) ||
        !m_wndTreeBar.SetChildDialog(&m_treePane, IDD_TREE_PANE))
        return FALSE;
    title.LoadString(IDS_LIST_TITLE);
    if (!m_wndListBar.Create(title, this, CSize(0, list_bar_height), list_bar_id, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
        !m_wndListBar.SetChildDialog(&m_listPane, IDD_LIST_PANE))
        return FALSE;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndTreeBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP);
    m_wndListBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    DockControlBar(&m_wndListBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&m_wndTreeBar, AFX_IDW_DOCKBAR_LEFT);
    return TRUE;
}

// The icon is there while the frame is; a session without a notification area goes without.
void CDemoFrame::AddTrayIcon()
{
    NOTIFYICONDATAA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = m_hWnd;
    icon.uID = tray_icon_id;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_TRAY_NOTIFY;
    icon.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    std::strncpy(icon.szTip, "Frame Demo", sizeof icon.szTip - 1);
    m_bTrayIcon = ::Shell_NotifyIconA(NIM_ADD, &icon);
}

void CDemoFrame::OnDestroy()
{
    if (m_bTrayIcon) {
        NOTIFYICONDATAA icon{};
        icon.cbSize = sizeof icon;
        icon.hWnd = m_hWnd;
        icon.uID = tray_icon_id;
        ::Shell_NotifyIconA(NIM_DELETE, &icon);
    }
    CFrameWnd::OnDestroy();
}

LRESULT CDemoFrame::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam == WM_RBUTTONUP)
        ShowTrayMenu();
    else if (lParam == WM_LBUTTONDBLCLK)
        OnTrayShow();
    return 0;
}

// The menu's command comes back to the frame as any other.
void CDemoFrame::ShowTrayMenu()
{
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_TRAY));
    if (!menu)
        return;
    POINT at{};
    ::GetCursorPos(&at);
    ::SetForegroundWindow(m_hWnd);
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CDemoFrame::OnTrayShow()
{
    ShowWindow(SW_SHOWNORMAL);
    ::SetForegroundWindow(m_hWnd);
}

void CDemoFrame::ShowChosen(LPCTSTR lpszWhat, const CString &strChosen)
{
    m_strChosen = strChosen;
    m_wndStatusBar.SetPaneText(0, CString(lpszWhat) + strChosen);
}

void CDemoFrame::OnFileOpen()
{
    CFileDialog dialog(TRUE, "kv", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, file_filter, this);
    if (dialog.DoModal() == IDOK)
        ShowChosen("Opened ", dialog.GetPathName());
}

void CDemoFrame::OnFileBrowse()
{
    BROWSEINFOA browse{};
    browse.hwndOwner = m_hWnd;
    browse.lpszTitle = "Choose a folder for the demo";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    LPITEMIDLIST chosen = ::SHBrowseForFolderA(&browse);
    if (!chosen)
        return;
    char path[MAX_PATH] = {};
    if (::SHGetPathFromIDListA(chosen, path))
        ShowChosen("Folder ", path);
    ::CoTaskMemFree(chosen);
}

void CDemoFrame::OnToolsWizard()
{
    CDemoWizard wizard(this);
    if (wizard.DoModal() == ID_WIZFINISH)
        ShowChosen("Hello, ", wizard.m_name.m_strName);
}

void CDemoFrame::OnAppAbout()
{
    AfxMessageBox("Frame Demo\nThe platform's frame, bars, lists and common dialogs.", MB_OK | MB_ICONINFORMATION);
}

void CDemoFrame::OnAppExit()
{
    PostMessage(WM_CLOSE);
}

} // namespace framedemo
