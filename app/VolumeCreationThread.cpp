// The creation worker: it runs the engine's creation, saves and mounts the new volume, and
// tells the page by posting; it never touches the page's controls.
#include "app/DlgCryptVolWizard.h"
#include "app/DlgWizVolFormat.h"
#include "app/DlgMountVol.h"
#include "app/resource.h"
#include "engine/CreationMessages.h"
#include "engine/DriverClient.h"
#include "engine/Globals.h"
#include "engine/RegistryAccess.h"
#include "engine/VolumeStore.h"
#include "engine/WipeText.h"

#include <shlwapi.h>

// Drives count from A as 0, like the bits of GetLogicalDrives: E is 4 and Z is 25. A to D are not
// considered.
#define FIRST_MOUNT_DRIVE ('E' - 'A')
#define LAST_MOUNT_DRIVE ('Z' - 'A')
#define MOUNT_FAILED_POSITION 39
#define DONE_POSITION 40
#define SUMMARY_VOLUME_CHARS 35
// NTFS needs a moment after its format before the new volume can be read for its identity.
#define NTFS_SETTLE_MS 1000

static const char OptionKey[] = "Software\\Korvana\\Option";

BOOL CDlgWizVolFormat::RunCreateVolume()
{
    m_bCreated = m_Services.DriverClient->CreateVolume(
        m_strCreationPath, m_bIsFile, m_nSize, m_strCipher, m_strPassword, m_nFileSystem, m_bQuick);
    return m_bCreated;
}

// With C, D and E in use the mask is 0x1C: bit 4 is set, bit 5 is clear, and the result is 5,
// drive F. When E to Z are taken it is -1, which the caller treats as a failed mount.
static int LowestFreeMountDrive()
{
    DWORD used = GetLogicalDrives();
    for (int drive = FIRST_MOUNT_DRIVE; drive <= LAST_MOUNT_DRIVE; drive++)
        if ((used & (1u << drive)) == 0)
            return drive;
    return -1;
}

static CString StringOf(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// PathCompactPathExA counts the terminating zero in its limit. With 35, a text of 35 characters
// stays whole, but a longer one comes back with an ellipsis and at most 34 characters.
static CString CompactedText(const CString &text, int chars)
{
    if (text.GetLength() <= chars)
        return text;
    char shortened[MAX_PATH] = {};
    PathCompactPathExA(shortened, text, chars, 0);
    return shortened;
}

BOOL CDlgWizVolFormat::MountCreatedVolume()
{
    int drive = LowestFreeMountDrive();
    CDriverClient &client = *m_Services.DriverClient;
    m_strMountedRoot.Empty();
    if (drive >= 0)
        m_strMountedRoot.Format("%c:\\", 'A' + drive);
    CDlgMountVol mounter(client, *m_Services.VolumeStore);
    // With no free drive the test stops before the mounter is called, and m_strMountedRoot stays
    // empty.
    if (drive < 0 || !mounter.MountWithPassword(m_strCreationPath, m_strMountedRoot, m_strPassword)) {
        PostCreationMessage(WM_VOLCREATE_PROGRESS, MOUNT_FAILED_POSITION);
        return FALSE;
    }
    if (m_bDynamicDetection)
        client.WriteDynDetMarker(m_strMountedRoot);
    m_bMounted = TRUE;
    // The summary is complete before the final position is posted, so the page can read it when
    // that message arrives.
    m_strSummary = StringOf(IDS_VOLUME_CREATED) + "\n\n" + StringOf(IDS_SUMMARY_VOLUME) +
                   CompactedText(m_strVolume, SUMMARY_VOLUME_CHARS) + "\n" + StringOf(IDS_SUMMARY_DRIVE) +
                   m_strMountedRoot + "\n\n" + StringOf(IDS_SUMMARY_REMEMBER);
    PostCreationMessage(WM_VOLCREATE_PROGRESS, DONE_POSITION);
    return TRUE;
}

static void SaveCreatedVolume(CVolumeStore &store, const CString &path, UINT fileSystem)
{
    if (fileSystem == WIZARD_FS_NTFS)
        Sleep(NTFS_SETTLE_MS);
    store.Add(path, NULL, 0);
}

static void UpdateSavedSerial(CVolumeStore &store, const CString &path, const CString &mountedRoot)
{
    DWORD serial = 0;
    // The root needs its trailing backslash for this call. A failed query or a zero serial leaves
    // the saved entry alone.
    if (GetVolumeInformationA(mountedRoot, NULL, 0, &serial, NULL, NULL, NULL, 0) && serial != 0)
        store.Update(path, "", serial);
}

// A mount that fails after a good creation gets the whole creation once more.
void CDlgWizVolFormat::RunCreation()
{
    CVolumeStore &store = *m_Services.VolumeStore;
    BOOL autoSave = CRegistryAccess::ReadByte(HKEY_CURRENT_USER, OptionKey, "AutoSave", REG_DWORD) == 1;
    CreationRetryPass = 0;
    // Two passes at the most: a failed mount on pass 0 sets the pass to 1 and creates again, and
    // on pass 1 it reaches the final break. A creation that fails ends the loop at once, without a
    // retry.
    while (!m_bStopRequested && RunCreateVolume()) {
        // A stop that came as the last writes ended wants no volume: none is saved or mounted.
        if (m_bStopRequested)
            break;
        PostCreationMessage(WM_VOLCREATE_NOCANCEL, 0);
        if (autoSave)
            SaveCreatedVolume(store, m_strCreationPath, m_nFileSystem);
        BOOL mounted = MountCreatedVolume();
        if (!mounted && CreationRetryPass == 0) {
            CreationRetryPass = 1;
            continue;
        }
        if (mounted && autoSave)
            UpdateSavedSerial(store, m_strCreationPath, m_strMountedRoot);
        break;
    }
}

UINT CDlgWizVolFormat::VolumeCreationThread(LPVOID parameter)
{
    auto *page = static_cast<CDlgWizVolFormat *>(parameter);
    page->RunCreation();
    // Wiped after RunCreation, since the creation, the mount and a possible second pass need the
    // password. It also happens after a stop or a failure.
    WipeText(page->m_strPassword);
    PostCreationMessage(WM_VOLCREATE_DONE, 0);
    // The thread's last access to the page, which must stay alive until then.
    page->m_bWorkerRunning = FALSE;
    return 1;
}
