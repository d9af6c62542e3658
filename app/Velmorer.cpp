/*
 * Carries a run from the command line to a visible window. InitInstance first serves the switches
 * that finish without a window, then claims the single-instance mutex, and after that writes
 * settings, asks for the password and builds the frame through CreateMainWindow. Its order
 * matters: the driver client is opened before the volume store loads, and both come before the
 * removable-drive switches. Returning FALSE at any step ends the process without a message loop.
 */
#include "app/Velmorer.h"

#include "app/AboutDlg.h"
#include "app/AppPsw.h"
#include "app/MainFrm.h"
#include "app/Options.h"
#include "app/SplashDlg.h"
#include "app/VelmorerDoc.h"
#include "app/VelmorerView.h"
#include "app/resource.h"
#include "engine/RegisteredDrives.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CVelmorerApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

#define PROFILE_REGISTRY_KEY "Local AppWizard-Generated Applications"
#define RECENT_FILE_COUNT 4

CVelmorerApp::CVelmorerApp()
    : m_MediaNotifyId(0), m_ActivityLog(m_Passwords), m_LoadRemovable(FALSE), CreationProgressPage(NULL),
      m_pDlgRight(NULL), m_pDlgLeft(NULL), m_LanguageLibrary(NULL), m_UnloadRemovable(FALSE)
{
    // Both members are constructed by now, so each can be handed the other's address.
    m_VolumeStore.SetDriverClient(&m_DriverClient);
    m_DriverClient.SetVolumeStore(&m_VolumeStore);
}

// The members go in reverse order: the log saves when still loaded, the store compacts
// VolStore.bin and the driver client closes the control device; the driver keeps its volumes.
CVelmorerApp::~CVelmorerApp() {}

BOOL CVelmorerApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    SetRegistryKey(PROFILE_REGISTRY_KEY);
    m_Passwords.EmptyPasswordCaches();

    LPCSTR commandLine = m_lpCmdLine != NULL ? m_lpCmdLine : "";
    // Runs before the driver is opened, so an uninstall doesn't depend on a driver that opens.
    if (UninstallCleanup(commandLine))
        return FALSE;
    if (!m_DriverClient.Open())
        return FALSE;
    m_VolumeStore.Load();
    if (CString(commandLine) == "/Uninstall")
        RunUninstallSwitch();

    BOOL winStart = FALSE;
    ReadSwitches(winStart);
    if (m_LoadRemovable) {
        CString line = commandLine;
        int at = line.Find("/loadremovable");
        // sizeof counts the terminating zero, so 15 characters are skipped: the 14 of the switch
        // and one separator. "/loadremovable E:" leaves "E:".
        LoadRemovableContainer(line.Mid(at + static_cast<int>(sizeof "/loadremovable")));
        return FALSE;
    }
    if (m_UnloadRemovable) {
        UnloadRemovableContainer();
        return FALSE;
    }

    HKEY key = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, KORVANA_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        AfxMessageBox(IDS_NEED_ADMINISTRATOR);
        return FALSE;
    }
    ::RegCloseKey(key);
    if (CreateInstanceMutex(INSTANCE_MUTEX_NAME) == NULL) {
        RunAsSecondInstance();
        return FALSE;
    }
    WriteRunningState();
    WriteFirstRunDefaults();
    ShowSplash();
    if (ReadProgramFlag("LangId") == 1 && !EnterJapaneseMode())
        return FALSE;
    // A winStart run asks for no password here, and its window stays hidden.
    if (!winStart && !PassPasswordGate())
        return FALSE;
    RegisterContainerFileType();
    SetContainerFileIcon(ReadOption("KVFileIcon"));
    RegisteredDriveList::Load();
    LoadStdProfileSettings(RECENT_FILE_COUNT);
    if (!CreateMainWindow(winStart))
        return FALSE;
    // Posted, not sent, so the frame handles it from a message loop and not inside this call.
    m_pMainWnd->PostMessage(WM_APP_POSTSTART, 0, 0);
    m_ActivityLog.Load();
    return TRUE;
}

BOOL CVelmorerApp::CreateMainWindow(BOOL winStart)
{
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmorerDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CVelmorerView)));
    CCommandLineInfo commandInfo;
    ParseCommandLine(commandInfo);
    if (winStart) {
        // Must precede ProcessShellCommand, which creates the frame and shows it with m_nCmdShow.
        m_nCmdShow = SW_HIDE;
        WriteProgramFlag("showStatus", 0);
        ScanRemovableDrives();
    }
    if (!ProcessShellCommand(commandInfo))
        return FALSE;
    CString title;
    title.LoadString(IDS_APP_TITLE);
    if (winStart)
        m_pMainWnd->ShowWindow(SW_HIDE);
    else {
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
    }
    // Set after the frame exists, replacing the title the framework composed while creating it.
    m_pMainWnd->SetWindowText(title);
    if (!winStart)
        m_pMainWnd->MoveWindow(MAIN_WINDOW_LEFT, MAIN_WINDOW_TOP, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    return TRUE;
}

void CVelmorerApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
