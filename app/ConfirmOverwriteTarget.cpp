// Clearing the chosen drive: its mounted volumes, its saved entry and an earlier container,
// each only after the user agreed.
#include "app/DynDetect.h"
#include "app/resource.h"
#include "engine/DriverClient.h"
#include "engine/VolumeStore.h"

static const char ContainerName[] = "dyndtc.qvd";

static BOOL UserAgrees(UINT question)
{
    return AfxMessageBox(question, MB_OKCANCEL) == IDOK;
}

static CString DriveRoot(int drive)
{
    CString root;
    root.Format("%c:\\", 'A' + drive);
    return root;
}

// Every mounted container on the drive goes, each after its own question.
static BOOL UnmountContainersOn(const CString &root, int &refresh, CDriverClient &client)
{
    CString volumePath;
    // The search starts afresh after each unmount and ends when no mounted volume's path begins
    // with the root.
    while (client.FindVolumeByPrefix(root, &volumePath)) {
        int drive = client.FindVolumeDrive(volumePath);
        // Without a drive number there is nothing to unmount, and going on would find the same
        // volume again.
        if (drive < 0)
            return FALSE;
        CString mountedRoot = DriveRoot(drive);
        UINT question = client.HasDynDetMarker(mountedRoot) ? IDS_CONFIRM_REPLACE_DEVICE_DRIVE
                                                            : IDS_CONFIRM_REPLACE_VOLUME_FILES;
        if (!UserAgrees(question) || !client.Unmount(mountedRoot, 1, NULL))
            return FALSE;
        refresh = 1;
    }
    return TRUE;
}

// An earlier container is shown again while the user decides; kept, it is hidden again.
static BOOL ConfirmOverwriteContainer(const CString &root)
{
    CString container = root + ContainerName;
    // A failure here is taken to mean that there is no container, so there is nothing to ask.
    if (!SetFileAttributesA(container, FILE_ATTRIBUTE_NORMAL))
        return TRUE;
    if (UserAgrees(IDS_CONFIRM_REPLACE_DEVICE_DRIVE))
        return TRUE;
    SetFileAttributesA(container, FILE_ATTRIBUTE_HIDDEN);
    return FALSE;
}

// Returns TRUE when the caller may go on with the target. The refresh flag stands apart from that
// result: if one container was unmounted and the user refuses the next, it is 1 although FALSE is
// returned.
BOOL ConfirmOverwriteTarget(CString target, const CString &devicePath, int &refresh, CDriverClient &client,
                            CVolumeStore &store)
{
    refresh = 0;
    int colon = target.Find(':', 1);
    // Reduces a longer name to its drive root: in \\.\E: the colon is at index 5, so the letter at
    // index 4 gives E:\. The search starts at 1 so that a letter can stand before the colon.
    if (colon > 0)
        target.Format("%c:\\", target[colon - 1]);
    if (client.IsDriveMounted(target)) {
        if (!UserAgrees(IDS_CONFIRM_REPLACE_MOUNTED_DRIVE))
            return FALSE;
        refresh = 1;
        return TRUE;
    }
    if (client.IsVolumeMounted(devicePath)) {
        if (!UserAgrees(IDS_CONFIRM_REPLACE_MOUNTED_DRIVE))
            return FALSE;
        store.Remove(devicePath, -1);
        refresh = 1;
        int drive = client.FindVolumeDrive(devicePath);
        return drive >= 0 && client.Unmount(DriveRoot(drive), 1, NULL);
    }
    // For a saved device this one answer decides; the container checks below are not reached.
    if (store.Contains(devicePath))
        return UserAgrees(IDS_CONFIRM_REPLACE_SAVED_DRIVE);
    if (!UnmountContainersOn(target, refresh, client))
        return FALSE;
    return ConfirmOverwriteContainer(target);
}
