#include "launcher/QuorralStart.h"

#include "engine/RegistryAccess.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#define KORVANA_KEY "Software\\Korvana"
#define INSTALL_PATH_VALUE "InstallPath"
#define WINSTART_SWITCH "/winstart"
#define PROGRAM_PATH_BYTES 4096

// The high bit of GetVersion's number marks the 9x family.
#define VERSION_9X_BIT 0x80000000

// Korvana writes its own full path as InstallPath; a missing key or value leaves the path empty,
// and the shell then starts nothing.
static void StartKorvana()
{
    char installPath[REGISTRY_STRING_BUFFER] = {0};
    CRegistryAccess::ReadString(HKEY_CURRENT_USER, KORVANA_KEY, installPath, INSTALL_PATH_VALUE);
    char programPath[PROGRAM_PATH_BYTES] = {0};
    strcpy(programPath, installPath);

    SHELLEXECUTEINFOA start;
    memset(&start, 0, sizeof start);
    start.cbSize = sizeof start;
    start.lpVerb = "open";
    start.lpFile = programPath;
    start.lpParameters = WINSTART_SWITCH;
    start.nShow = SW_SHOWNORMAL;
    ShellExecuteExA(&start);
}

// Korvana puts the launcher into the Run key only on Windows 6.x, where the program itself asks
// for administrator rights; elsewhere its own path stands there and the launcher has nothing to
// do. Nothing is reported: whatever the start gives, the launcher ends with 0.
BOOL CQuorralStartApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    DWORD version = GetVersion();
    if (version & VERSION_9X_BIT)
        return TRUE;
    if (LOBYTE(version) == 6)
        StartKorvana();
    ExitProcess(0);
}
