// Mount All and Unmount All: the main window's passes over the saved volumes and the mounted
// drives, reached through commands, the tray and the automatic behaviour.
#include "app/MainFrm.h"

#include "app/DlgPasswd.h"
#include "app/MountFailure.h"
#include "app/Velmorer.h"
#include "app/resource.h"
#include "app/PaneCalls.h"
#include "app/ProgramStrings.h"
#include "engine/Globals.h"
#include "engine/WipeText.h"

#define MOUNT_TRIES 3

// Tells the two kinds of saved path apart by length: "E:\" has three characters and is checked as
// a drive, anything longer as a volume's file or device path.
static BOOL IsSavedPathMounted(CDriverClient &client, const CString &path)
{
    if (path.GetLength() > 3)
        return client.FindVolumeDrive(path) >= 0;
    return client.IsDriveMounted(path);
}

static BOOL IsDevicePath(const CString &path) { return path.Left(8) == "\\Device\\"; }

static BOOL IsExistingFile(const CString &path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The lowest free letter from E: to Z:, or 0.
static char LowestFreeDriveLetter()
{
    // Bit 0 stands for A:, so E: is bit 4. With C:, D: and E: in use the mask is 0x1C and the
    // result is 'F'.
    DWORD used = ::GetLogicalDrives();
    for (char letter = 'E'; letter <= 'Z'; ++letter)
        if ((used & (1u << (letter - 'A'))) == 0)
            return letter;
    return 0;
}

// Returns FALSE only after a cancel; running out of drive letters still gives TRUE. The loop is
// left by break, not return, so that m_MountAllRunning is always cleared.
BOOL CMainFrame::MountAll()
{
    CVelmorerApp *app = GetVelmorerApp();
    CDriverClient &client = app->GetDriverClient();
    m_MountAllRunning = TRUE;
    app->GetVolumeStore().Refresh(FALSE, NULL);
    CStringArray paths;
    app->GetVolumeStore().GetPaths(paths);

    // Trailing volumes that are already mounted are dropped, so that the prompt for the final one
    // can disable Skip. With three paths and the third mounted, last is 1; with all mounted it is
    // -1 and the loop does not run.
    int last = static_cast<int>(paths.GetSize()) - 1;
    while (last >= 0 && IsSavedPathMounted(client, paths[last]))
        --last;

    BOOL cancelled = FALSE;
    for (int index = 0; index <= last && !cancelled; ++index) {
        const CString &path = paths[index];
        if (IsSavedPathMounted(client, path) || (!IsExistingFile(path) && !IsDevicePath(path)))
            continue;
        // Checked before prompting, so that nobody types a password for a volume that has no
        // letter to go to.
        if (LowestFreeDriveLetter() == 0) {
            AfxMessageBox(IDS_NO_DRIVE_LETTER);
            break;
        }
        if (IsDevicePath(path) && client.DeviceToDrive(path) < 0)
            continue;
        MountSavedVolume(path, index == last, cancelled);
    }
    m_MountAllRunning = FALSE;
    return !cancelled;
}

// Up to three prompts for one saved volume; FALSE when it stayed unmounted.
BOOL CMainFrame::MountSavedVolume(const CString &path, BOOL skipDisabled, BOOL &cancelled)
{
    CDriverClient &client = GetVelmorerApp()->GetDriverClient();
    for (int attempt = 0; attempt < MOUNT_TRIES; ++attempt) {
        // The string goes into the prompt holding the path and comes back holding the password.
        CString password = path;
        int answer = PromptVolumePassword(password, skipDisabled, FALSE, client);
        if (answer == VOLUME_PROMPT_CANCEL) {
            cancelled = TRUE;
            return FALSE;
        }
        if (answer == VOLUME_PROMPT_SKIP)
            return FALSE;
        CString root;
        // The letter is looked up after each prompt, since one that was free earlier may have been
        // taken meanwhile.
        root.Format("%c:\\", LowestFreeDriveLetter());
        DriverQuietFlag = 1;
        BOOL mounted = client.Mount(path, root, password, m_hWnd);
        DriverQuietFlag = 0;
        WipeText(password);
        if (mounted) {
            CString text;
            text.Format(LoadProgramString(IDS_MOUNTED_TO), static_cast<LPCTSTR>(root));
            SetStatusText(text);
            RefreshPanes();
            return TRUE;
        }
        ShowMountFailure(client);
    }
    return FALSE;
}

// Works from one snapshot of the mounted drives and carries on after a failure. For mask 0x30 it
// tries E: and F:; if only E: unmounts, the panes are refreshed and the result is FALSE. With
// nothing mounted it returns TRUE.
BOOL CMainFrame::UnmountAll()
{
    CVelmorerApp *app = GetVelmorerApp();
    DWORD mounted = app->GetDriverClient().GetMountedDrives();
    int unmounted = 0;
    int failed = 0;
    for (int drive = 0; drive < 26; ++drive) {
        if ((mounted & (1u << drive)) == 0)
            continue;
        CString root;
        root.Format("%c:\\", 'A' + drive);
        if (UnmountDriveRoot(root))
            ++unmounted;
        else
            ++failed;
    }
    if (unmounted > 0) {
        SetStatusText(LoadProgramString(IDS_UNMOUNTED));
        RefreshPanes();
    }
    return failed == 0;
}
