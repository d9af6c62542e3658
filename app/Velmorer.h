// Korvana's application object: the one instance that owns the engine's long-lived objects for
// the whole process, runs the start-up and the command-line switches, and ends every run.
#pragma once

#include "engine/ActivityLog.h"
#include "engine/DriverClient.h"
#include "engine/PasswordStore.h"
#include "engine/SortStringArray.h"
#include "engine/VolumeStore.h"

#include <afxwin.h>

class CDlgLeft;
class CDlgRight;

// The main frame's start-up actions and its orderly quit; the same numbers mean other things to
// the creation progress page, so the receiving window decides.
#define WM_APP_POSTSTART (WM_USER + 1002)
#define WM_APP_QUIT (WM_USER + 1003)

// The shell's drive notifications, sent to the view.
#define WM_APP_MEDIANOTIFY (WM_USER + 5)

// Names the running instance and the uninstaller agree on.
#define INSTANCE_MUTEX_NAME "Vez_Izezu_Virararu"
#define KORVANA_KEY "Software\\Korvana"
#define KORVANA_OPTION_KEY "Software\\Korvana\\Option"
#define KORVANA_VOLUME_CREATE_KEY "Software\\Korvana\\VolumeCreateFile"
#define RUN_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Run"
#define RUN_VALUE_NAME "Korvana"

class CVelmorerApp : public CWinApp {
public:
    CVelmorerApp();
    ~CVelmorerApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CDriverClient &GetDriverClient() { return m_DriverClient; }
    CVolumeStore &GetVolumeStore() { return m_VolumeStore; }
    CActivityLog &GetActivityLog() { return m_ActivityLog; }
    CPasswordStore &GetPasswordStore() { return m_Passwords; }

    // Media events (the view hands them over) and the removable-drive pass.
    BOOL RegisterMediaNotify(HWND window);
    void UnregisterMediaNotify();
    LRESULT OnShellMediaEvent(UINT message, WPARAM wParam, LPARAM lParam);
    void ScanRemovableDrives();

    // The password caches outlive the activity log, whose last save may still need them, so they
    // are declared first; the rest keep the order in which the program's parts rely on them.
    CPasswordStore m_Passwords;
    CDriverClient m_DriverClient;
    CVolumeStore m_VolumeStore;
    ULONG m_MediaNotifyId;
    CActivityLog m_ActivityLog;
    BOOL m_LoadRemovable;
    // The creation progress page whose window receives the creation messages.
    CWnd *CreationProgressPage;
    CDlgRight *m_pDlgRight;
    CDlgLeft *m_pDlgLeft;
    HINSTANCE m_LanguageLibrary;
    // The metrics before Japanese mode changed their fonts; a cbSize of 0 when nothing was saved.
    NONCLIENTMETRICSA m_SavedMetrics{};
    CString m_FontFaceName;
    BOOL m_UnloadRemovable;
    // Roots of unregistered drives that arrived while only registered drives are permitted.
    CSortStringArray PendingDrives;

protected:
    // The steps of the start-up that stand on their own.
    BOOL RunUninstallSwitch();
    void ReadSwitches(BOOL &winStart);
    void LoadRemovableContainer(LPCSTR argument);
    void UnloadRemovableContainer();
    BOOL RunAsSecondInstance();
    void WriteRunningState();
    void WriteFirstRunDefaults();
    void ShowSplash();
    BOOL EnterJapaneseMode();
    void UseJapaneseFonts();
    void RestoreSystemFonts();
    BOOL PassPasswordGate();
    BOOL CreateMainWindow(BOOL winStart);

    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};

// The application object, found through the framework's current-application pointer.
inline CVelmorerApp *GetVelmorerApp() { return static_cast<CVelmorerApp *>(AfxGetApp()); }

// Container files show the program's icon while `on`.
void SetContainerFileIcon(BOOL on);

// The single-instance mutex when this call created it; NULL when it existed or failed. Never
// closed: it lives as long as the process.
HANDLE CreateInstanceMutex(LPCSTR name);

// "/vdbm829": tells a running instance to quit, waits a while for it to end, then removes the
// program's registry keys and data files. TRUE when the switch was on the command line.
BOOL UninstallCleanup(LPCSTR commandLine);

// The program's folder with a trailing backslash, and its full path.
CString GetProgramFolder();
CString GetProgramPath();

// The container file type .qvd / KvrDt, created when missing.
void RegisterContainerFileType();
