// One Korvana per logged-on user: the instance mutex, a second start handing over to the running
// one, and the uninstaller's "/vdbm829" clean-up.
#include "app/Velmorer.h"

#include "app/MainFrm.h"
#include "app/Options.h"
#include "app/resource.h"
#include "engine/RegistryAccess.h"

#define UNINSTALL_SWITCH "/vdbm829"
// How long the clean-up waits for a running instance to finish its own exit.
#define RUNNING_INSTANCE_EXIT_WAIT 30000
#define RUNNING_INSTANCE_POLL 100

HANDLE CreateInstanceMutex(LPCSTR name)
{
    HANDLE mutex = ::CreateMutexA(NULL, FALSE, name);
    if (mutex != NULL && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another process holds it; keeping this handle would keep the mutex alive after that
        // process has ended.
        ::CloseHandle(mutex);
        return NULL;
    }
    return mutex;
}

// The running instance's main window: its own window class, not only its title, so that no other
// program's window called "Korvana" is restored or told to quit.
static HWND FindRunningMainWindow()
{
    CString title;
    title.LoadString(IDS_APP_TITLE);
    return ::FindWindowA(MAIN_FRAME_CLASS, title);
}

BOOL CVelmorerApp::RunAsSecondInstance()
{
    HWND running = FindRunningMainWindow();
    if (running == NULL)
        return FALSE;
    if (ReadProgramFlag("PasswdCheck") == 1)
        return FALSE;
    WriteProgramFlag("PasswdCheck", 1);
    if (ReadProgramFlag("showStatus") == 0 && !m_Passwords.CheckApplPassword()) {
        WriteProgramFlag("PasswdCheck", 0);
        return FALSE;
    }
    ::ShowWindow(running, SW_RESTORE);
    ::PostMessageA(running, WM_APP_POSTSTART, 0, 0);
    WriteProgramFlag("PasswdCheck", 0);
    return TRUE;
}

// The running instance has ended when its mutex is gone: the object lives as long as a process
// holds it, and only the running instance does.
static BOOL IsInstanceRunning()
{
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, INSTANCE_MUTEX_NAME);
    if (mutex == NULL)
        return FALSE;
    ::CloseHandle(mutex);
    return TRUE;
}

// Its exit still saves the activity log and compacts VolStore.bin; deleting the files before it
// has ended would let it write them again.
static void QuitRunningInstance()
{
    HWND running = FindRunningMainWindow();
    if (running != NULL)
        ::PostMessageA(running, WM_APP_QUIT, 0, 0);
    for (DWORD waited = 0; waited < RUNNING_INSTANCE_EXIT_WAIT && IsInstanceRunning();
         waited += RUNNING_INSTANCE_POLL)
        ::Sleep(RUNNING_INSTANCE_POLL);
}

static void DeleteProgramRegistryKeys()
{
    CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE_NAME);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, KORVANA_OPTION_KEY);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, KORVANA_VOLUME_CREATE_KEY);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, KORVANA_KEY);
}

static void DeleteDataFiles()
{
    static const char *const files[] = {"VolStore.bin", "QV.bin", "QVreg.bin", "QVDrv.Log"};
    char folder[MAX_PATH + 1] = {};
    ::GetSystemDirectoryA(folder, MAX_PATH);
    for (const char *file : files) {
        CString path = CString(folder) + "\\" + file;
        if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
            ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(path);
        }
    }
}

BOOL UninstallCleanup(LPCSTR commandLine)
{
    if (commandLine == NULL || *commandLine == '\0' || CString(commandLine).Find(UNINSTALL_SWITCH) < 0)
        return FALSE;
    if (CreateInstanceMutex(INSTANCE_MUTEX_NAME) == NULL)
        QuitRunningInstance();
    DeleteProgramRegistryKeys();
    DeleteDataFiles();
    return TRUE;
}
