/*
 * Builds the main window and runs its unattended work. OnCreate makes the bars, then the panes,
 * then the tray icon; afterwards WindowProc takes the posted start-up and quit messages and the
 * session-end query, while OnTimer drives the idle check and the drive scan. Start-up, idle and
 * scan work first enters a CAutomaticOperation and does nothing if that is refused.
 * DriverQuietFlag is global, so each unmount that sets it clears it straight afterwards. m_Exiting
 * tells a real exit from a close that merely hides the window.
 */
#include "app/MainFrm.h"

#include "app/AutomaticOperation.h"
#include "app/Options.h"
#include "app/PaneCalls.h"
#include "app/TrayIcon.h"
#include "app/Velmorer.h"
#include "app/resource.h"
#include "engine/Globals.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(ID_TRAY_OPEN, OnTrayOpen)
ON_COMMAND(ID_TRAY_EXIT, OnTrayExit)
ON_COMMAND(ID_TRAY_MOUNT_ALL, OnTrayMountAll)
ON_COMMAND(ID_TRAY_UNMOUNT_ALL, OnTrayUnmountAll)
ON_COMMAND(ID_MOUNT_ALL, OnMountAll)
ON_COMMAND(ID_UNMOUNT_ALL, OnUnmountAll)
ON_COMMAND(ID_VIEW_REFRESH, OnViewRefresh)
ON_COMMAND(ID_CHANGE_PASSWORD, OnChangePassword)
ON_COMMAND(ID_OPEN_HELP, OnOpenHelp)
ON_COMMAND(ID_VIEW_ACTIVITY_LOG, OnViewActivityLog)
ON_UPDATE_COMMAND_UI(ID_VIEW_ACTIVITY_LOG, OnUpdateViewActivityLog)
ON_COMMAND(ID_MOUNT, OnMount)
ON_COMMAND(ID_CTX_MOUNT, OnMount)
ON_COMMAND(ID_UNMOUNT, OnUnmount)
ON_COMMAND(ID_CTX_UNMOUNT, OnUnmount)
ON_COMMAND(ID_VIEW_DRIVE_LIST, OnViewDriveList)
ON_COMMAND(ID_VIEW_MOUNTED, OnViewMounted)
ON_COMMAND(ID_VIEW_VOLUME_LIST, OnViewVolumeList)
ON_COMMAND(ID_VIEW_SEARCH, OnViewSearch)
ON_COMMAND(ID_SAVE_VOLUME_INFO, OnSaveVolumeInfo)
ON_COMMAND(ID_DELETE_VOLUME_INFO, OnDeleteVolumeInfo)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
    : m_DlgRight(GetVelmorerApp()->GetDriverClient(), GetVelmorerApp()->GetVolumeStore()), m_pTrayIcon(NULL), m_TrayMessage(::RegisterWindowMessageA("Korvana Notification")), m_TrayIconHandle(NULL),
      m_IdleTimer(0), m_DrivePollTimer(0), m_Shown(FALSE), m_Exiting(FALSE), m_MountAllRunning(FALSE)
{
}

CMainFrame::~CMainFrame() {}

void CMainFrame::SetStatusText(LPCTSTR text)
{
    // Text set before the status bar exists or after it is gone is dropped.
    if (::IsWindow(m_StatusBar.m_hWnd))
        m_StatusBar.SetPaneText(0, text);
}

void CMainFrame::StartIdleTimer()
{
    // A second start leaves the running timer alone; calling SetTimer again with the same id would
    // restart its 30-second period.
    if (m_IdleTimer == 0)
        m_IdleTimer = SetTimer(IDT_IDLE_UNMOUNT, IDLE_UNMOUNT_PERIOD, NULL);
}

void CMainFrame::StopIdleTimer()
{
    if (m_IdleTimer != 0) {
        KillTimer(m_IdleTimer);
        m_IdleTimer = 0;
    }
}

void CMainFrame::StartDrivePollTimer()
{
    if (m_DrivePollTimer == 0)
        m_DrivePollTimer = SetTimer(IDT_DRIVE_POLL, DRIVE_POLL_PERIOD, NULL);
}

void CMainFrame::StopDrivePollTimer()
{
    if (m_DrivePollTimer != 0) {
        KillTimer(m_DrivePollTimer);
        m_DrivePollTimer = 0;
    }
}

// The class a second start looks for: the title alone would also match any other program's
// window that happens to be called "Korvana".
static LPCTSTR RegisterFrameClass()
{
    WNDCLASSA existing;
    // Registering a name twice in one module fails, so a class that is already there is reused.
    if (::GetClassInfoA(AfxGetInstanceHandle(), MAIN_FRAME_CLASS, &existing))
        return MAIN_FRAME_CLASS;
    WNDCLASSA frameClass = {};
    frameClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    frameClass.lpfnWndProc = AfxWndProc;
    frameClass.hInstance = AfxGetInstanceHandle();
    frameClass.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    frameClass.hCursor = ::LoadCursorA(NULL, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a brush handle, so that index 0
    // differs from no brush.
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    frameClass.lpszClassName = MAIN_FRAME_CLASS;
    return ::RegisterClassA(&frameClass) ? MAIN_FRAME_CLASS : NULL;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The frame is created hidden and appears on a later ShowWindow. The class is replaced after
    // the base call, which may fill in a default one; a NULL class, when registration failed,
    // stops the creation.
    cs.style &= ~WS_VISIBLE;
    cs.lpszClass = RegisterFrameClass();
    return cs.lpszClass != NULL;
}

// The single separator is the stretching message pane, index 0, which SetStatusText writes to.
static const UINT StatusIndicators[] = {ID_SEPARATOR};

#define TOOLBAR_BUTTON_WIDTH 65
#define LEFT_BAR_WIDTH 200
#define RIGHT_BAR_HEIGHT 400

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The bars come first because CreatePanes docks the list into a dock bar that CreateBars has
    // the frame create. Returning -1 makes the window's creation fail.
    if (CreateBars() == -1 || CreatePanes() == -1)
        return -1;
    UpdateTrayIcon();
    m_Exiting = FALSE;
    return 0;
}

int CMainFrame::CreateBars()
{
    if (!m_ToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY |
                                CBRS_SIZE_DYNAMIC,
                            CRect(1, 1, 1, 1)) ||
        !m_ToolBar.LoadToolBar(IDR_TOOLBAR))
        return -1;
    ::SetWindowLongA(m_ToolBar.m_hWnd, GWL_STYLE, static_cast<LONG>(m_ToolBar.GetStyle() | TBSTYLE_FLAT));
    // A toolbar without its true-colour pictures still works, so the outcome is not looked at.
    m_ToolBar.LoadTrueColorImages(TOOLBAR_BUTTON_WIDTH, IDB_TOOLBAR_NORMAL, IDB_TOOLBAR_HOT, IDB_TOOLBAR_DISABLED);
    m_ToolBar.SetPressedImages(IDB_TOOLBAR_PRESSED);

    if (!m_StatusBar.Create(this) || !m_StatusBar.SetIndicators(StatusIndicators, 1))
        return -1;

    m_ToolBar.EnableDocking(CBRS_ALIGN_ANY);
    // This creates the frame's dock bars; without it DockControlBar in CreatePanes would have
    // nowhere to put the list.
    EnableDocking(CBRS_ALIGN_ANY);
    return 0;
}

// The panes lie in their docking bars: the tree on the left, the list across the top of what is
// left. The frame lays docked bars after the bars that keep their own place, top side first, so
// the toolbar and the tree keep their own places and only the list is docked: the toolbar spans
// the window, the tree runs down beside the list, and the list takes the width the tree leaves.
int CMainFrame::CreatePanes()
{
    CVelmorerApp *app = GetVelmorerApp();
    app->m_pDlgRight = &m_DlgRight;
    app->m_pDlgLeft = &m_DlgLeft;
    m_DlgLeft.SetRightPane(&m_DlgRight);
    if (!m_LeftBar.Create("Left Panel", this, CSize(LEFT_BAR_WIDTH, LEFT_BAR_WIDTH), IDD_LEFT_PANE,
                          WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_BORDER_RIGHT) ||
        !m_LeftBar.SetChildDialog(&m_DlgLeft, IDD_LEFT_PANE))
        return -1;
    m_LeftBar.EnableDocking(CBRS_ALIGN_LEFT);
    if (!m_RightBar.Create("Right Panel", this, CSize(RIGHT_BAR_HEIGHT, RIGHT_BAR_HEIGHT), IDD_RIGHT_PANE,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY |
                               CBRS_SIZE_DYNAMIC | CBRS_GRIPPER) ||
        !m_RightBar.SetChildDialog(&m_DlgRight, IDD_RIGHT_PANE))
        return -1;
    m_RightBar.EnableDocking(CBRS_ALIGN_TOP);
    DockControlBar(&m_RightBar, AFX_IDW_DOCKBAR_TOP);
    m_DlgLeft.SetFrameAccelerators(m_hWnd, m_hAccelTable);
    m_DlgRight.SetFrameAccelerators(m_hWnd, m_hAccelTable);
    return 0;
}

// Brings the icon into line with the stored option and returns whether it is shown. Repeated calls
// are harmless: an existing icon is kept, and a missing one is not removed again.
BOOL CMainFrame::UpdateTrayIcon()
{
    if (ReadOption("ShowTrayIcon") == 0) {
        if (m_pTrayIcon != NULL) {
            m_pTrayIcon->RemoveIcon();
            delete m_pTrayIcon;
            m_pTrayIcon = NULL;
        }
        return FALSE;
    }
    if (m_pTrayIcon == NULL) {
        // The handle is loaded once and kept when the icon is removed, so switching the option
        // back on reuses it.
        if (m_TrayIconHandle == NULL)
            m_TrayIconHandle = ::LoadIconA(AfxGetResourceHandle(),
                                           MAKEINTRESOURCEA(IsWindowsXP() ? IDI_TRAY_XP : IDI_TRAY));
        CString tip;
        tip.LoadString(IDS_TRAY_TIP);
        m_pTrayIcon = new CTrayIcon;
        m_pTrayIcon->Create(NULL, m_TrayMessage, tip, m_TrayIconHandle, IDR_TRAY_MENU);
    }
    return TRUE;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_POSTSTART:
        RunStartupActions();
        break;
    case WM_APP_QUIT:
        QuitQuietly();
        // QuitQuietly destroys the window, and an MFC frame deletes itself at the end of that, so
        // this returns at once without touching members or the base class.
        return 1;
    case WM_QUERYENDSESSION:
        // Log-off runs without the quiet flag: the driver client may ask whether to force an
        // unmount that a program's open file refuses.
        if ((static_cast<DWORD>(lParam) & ENDSESSION_LOGOFF) != 0 && ReadOption("AutoUnount1") == 1)
            UnmountAll();
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::RunStartupActions()
{
    CAutomaticOperation operation;
    if (!operation.Entered())
        return;
    if (ReadOption("AutoMount") == 0)
        MountAll();
    if (ReadOption("AutoTimer") == 1)
        StartIdleTimer();
    ShowDriveOverview();
}

// Unmounts everything without questions and destroys the window directly, bypassing OnClose.
// UnmountAll's result is not looked at: the program ends even if a drive stays mounted.
void CMainFrame::QuitQuietly()
{
    m_Exiting = TRUE;
    DriverQuietFlag = 1;
    UnmountAll();
    DriverQuietFlag = 0;
    DestroyWindow();
}

// An ordinary close unmounts only if the option asks for it, then hides the window and leaves the
// frame, its timers and the tray icon running. With m_Exiting set it always unmounts and goes on
// to the base class, which really closes the window.
void CMainFrame::OnClose()
{
    if (ReadOption("AutoUnount2") == 1 || m_Exiting) {
        DriverQuietFlag = 1;
        UnmountAll();
        DriverQuietFlag = 0;
        SetStatusText("");
    }
    if (m_Exiting) {
        CFrameWnd::OnClose();
        return;
    }
    // The panes go back to the overview before hiding, so the next opening does not start on an
    // old view.
    ShowOverviewView();
    UpdateTrayIcon();
    ShowWindow(SW_HIDE);
}

// Runs on hiding as well as showing. m_Shown is what OnTrayOpen reads to decide whether the
// password must be asked for, so it has to follow each change.
void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CFrameWnd::OnShowWindow(bShow, nStatus);
    m_Shown = bShow;
    WriteProgramFlag("showStatus", bShow ? 1 : 0);
    MoveWindow(MAIN_WINDOW_LEFT, MAIN_WINDOW_TOP, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == IDT_IDLE_UNMOUNT)
        CheckIdleUnmount();
    else if (nIDEvent == IDT_DRIVE_POLL) {
        // A refused scan is not queued; the timer keeps running and the next tick, five seconds
        // later, tries again.
        CAutomaticOperation operation;
        if (operation.Entered())
            GetVelmorerApp()->ScanRemovableDrives();
    }
    CFrameWnd::OnTimer(nIDEvent);
}

// The timers belong to this window's handle, so they are stopped while it is still valid. The tray
// icon is removed here too, before the base class handles the message.
void CMainFrame::OnDestroy()
{
    StopIdleTimer();
    StopDrivePollTimer();
    if (m_pTrayIcon != NULL) {
        m_pTrayIcon->RemoveIcon();
        delete m_pTrayIcon;
        m_pTrayIcon = NULL;
    }
    CFrameWnd::OnDestroy();
}

// Measures the time since the last input in the whole session, not just in this program. As it
// runs every 30 seconds, the unmount can come up to about 30 seconds after the limit is passed.
void CMainFrame::CheckIdleUnmount()
{
    CAutomaticOperation operation;
    if (!operation.Entered())
        return;
    DWORD limit = IdleUnmountLimit();
    LASTINPUTINFO lastInput = {sizeof lastInput, 0};
    if (!::GetLastInputInfo(&lastInput))
        return;
    // Unsigned subtraction stays right when the tick count wraps: last input at 0xFFFFFF00 and now
    // 0x00000100 gives 0x200, or 512 ms.
    if (::GetTickCount() - lastInput.dwTime > limit) {
        DriverQuietFlag = 1;
        UnmountAll();
        DriverQuietFlag = 0;
    }
}

// With a table loaded, key messages skip the base class. A key that is no accelerator returns
// FALSE and goes on to normal dispatch.
BOOL CMainFrame::PreTranslateMessage(MSG *pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != NULL)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
    return CFrameWnd::PreTranslateMessage(pMsg);
}
