// The command-line switches that make the process a short-lived tool: "/Uninstall" unmounts
// everything, "/loadremovable" and "/unloadremovable" mount and unmount the container beside the
// program. They never reach the registry test, the mutex or the password gate.
#include "app/Velmorer.h"

#include "app/DlgPasswd.h"
#include "app/MountFailure.h"
#include "app/PaneCalls.h"
#include "app/resource.h"
#include "engine/Globals.h"
#include "engine/WipeText.h"

#include <cstdlib>

#define LOAD_TRIES 3
#define CONTAINER_FILE_NAME "dyndtc.qvd"

// Ends the process at once: the application object's destructor runs, ExitInstance does not.
BOOL CVelmorerApp::RunUninstallSwitch()
{
    DWORD mounted = m_DriverClient.GetMountedDrives();
    BOOL failed = FALSE;
    for (int drive = 0; drive < 26; ++drive) {
        if ((mounted & (1u << drive)) == 0)
            continue;
        CString root;
        root.Format("%c:\\", 'A' + drive);
        if (!UnmountDriveRoot(root))
            failed = TRUE;
    }
    if (failed)
        AfxMessageBox(IDS_UNMOUNT_FAILED);
    std::exit(0);
}

void CVelmorerApp::ReadSwitches(BOOL &winStart)
{
    CString line = m_lpCmdLine != NULL ? m_lpCmdLine : "";
    m_LoadRemovable = line.Find("/loadremovable") >= 0;
    m_UnloadRemovable = !m_LoadRemovable && line.Find("/unloadremovable") >= 0;
    winStart = line.Find("/winstart") >= 0;
}

// The first letter from E: to Y: that no drive uses, or 0; Z: is kept out of the automatic load.
static char FreeLetterForAutoload()
{
    DWORD used = ::GetLogicalDrives();
    for (char letter = 'E'; letter <= 'Y'; ++letter)
        if ((used & (1u << (letter - 'A'))) == 0)
            return letter;
    return 0;
}

void CVelmorerApp::LoadRemovableContainer(LPCSTR argument)
{
    CString path = GetProgramFolder() + argument;
    if (m_DriverClient.IsVolumeMounted(path)) {
        AfxMessageBox(IDS_ALREADY_MOUNTED);
        m_DriverClient.Close();
        return;
    }
    char letter = FreeLetterForAutoload();
    if (letter == 0) {
        AfxMessageBox(IDS_AUTOLOAD_NO_DRIVE_LETTER);
        m_DriverClient.Close();
        return;
    }
    ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    CString root;
    root.Format("%c:\\", letter);
    BOOL mounted = FALSE;
    for (int attempt = 0; attempt < LOAD_TRIES && !mounted; ++attempt) {
        CString password;
        if (PromptVolumePassword(password, TRUE, TRUE, m_DriverClient) != VOLUME_PROMPT_OK)
            break;
        DriverQuietFlag = 1;
        mounted = m_DriverClient.Mount(path, root, password, NULL);
        DriverQuietFlag = 0;
        WipeText(password);
        if (!mounted)
            ShowMountFailure(m_DriverClient);
    }
    if (!mounted)
        ::SetFileAttributesA(path, FILE_ATTRIBUTE_HIDDEN);
    m_DriverClient.Close();
}

void CVelmorerApp::UnloadRemovableContainer()
{
    CString path = GetProgramFolder() + CONTAINER_FILE_NAME;
    int drive = m_DriverClient.FindVolumeDrive(path);
    if (drive >= 0) {
        CString root;
        root.Format("%c:\\", 'A' + drive);
        m_DriverClient.Unmount(root, FALSE, NULL);
    }
    m_DriverClient.Close();
}
