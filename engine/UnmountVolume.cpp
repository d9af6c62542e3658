// Dismounting a mounted volume: retries while its files are in use, the question whether to
// force, and what a dismount gives back to the drive and its container.
#include "engine/DriverClient.h"
#include "engine/DriverMessages.h"
#include "engine/Globals.h"
#include "engine/MountSupport.h"
#include "engine/VolumeStore.h"

#include <dbt.h>

#include <cstring>

static const int DismountTries = 5;
static const DWORD DismountRetryDelayMs = 50;
static const DWORD MarkedContainerAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// Gives the driver's own result code, or 1 when the request itself fails, so callers can compare
// with the driver's codes in both cases.
int CDriverClient::SendDismount(int drive, BOOL force)
{
    DismountRequest request;
    request.DriveNumber = static_cast<uint32_t>(drive);
    request.Force = force ? 1 : 0;
    request.Result = 0;
    if (!SendRequest(IOCTL_VOLDRV_DISMOUNT, &request, sizeof request))
        return 1;
    return request.Result;
}

// The caller owns the returned handle, and closing it gives up the lock. A valid handle tells only
// that the drive could be opened, since the outcomes of the lock and the dismount are not passed
// on.
HANDLE CDriverClient::LockAndDismountDrive(int drive)
{
    CString path;
    path.Format("\\\\.\\%c:", 'A' + drive);
    HANDLE volume = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, 0, NULL);
    if (volume == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    DWORD returned = 0;
    // The lock comes before the dismount, so that while it holds no one else can open the volume
    // and bring its file system back.
    DeviceIoControl(volume, FSCTL_LOCK_VOLUME, NULL, 0, NULL, 0, &returned, NULL);
    DeviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, NULL, 0, NULL, 0, &returned, NULL);
    return volume;
}

// At most two passes of five tries: the second one forced, when the user agrees to force.
int CDriverClient::DismountWithRetries(int drive, BYTE force)
{
    int triesLeft = DismountTries;
    int result = VOLDRV_ERR_IN_USE;
    for (int pass = 0; pass < 2; pass++) {
        while (triesLeft > 0) {
            result = SendDismount(drive, force);
            if (result != VOLDRV_ERR_IN_USE)
                break;
            Sleep(DismountRetryDelayMs);
            triesLeft--;
        }
        // Any answer but "in use" is final, and so is a forced pass. An unforced one gets here
        // after five tries 50 ms apart, about a quarter of a second, before the user is asked.
        if (result != VOLDRV_ERR_IN_USE || force)
            return result;
        // Quiet mode asks nothing. No tries are left at this point, so the second pass sends no
        // request and the in-use code is returned.
        if (DriverQuietFlag)
            continue;
        if (ShowDriverMessage(IDS_CONFIRM_FORCE_UNMOUNT, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return result;
        force = 1;
        triesLeft = DismountTries;
    }
    return result;
}

// A volume whose information cannot be read gives an empty label.
static CString CurrentLabel(LPCSTR root)
{
    char label[MAX_PATH + 1] = {0};
    if (!GetVolumeInformationA(root, label, sizeof label - 1, NULL, NULL, NULL, NULL, 0))
        return CString();
    return label;
}

void CDriverClient::RefreshStoredIdentity(const CString &volumePath)
{
    if (m_VolumeStore == NULL)
        return;
    // The store is searched by the normalized form of the path, and a volume it does not hold is
    // not added.
    CString storedPath = CVolumeStore::NormalizePath(volumePath);
    if (m_VolumeStore->Contains(storedPath))
        m_VolumeStore->StoreIdentity(storedPath, NULL);
}

// The marker, the container's path and the label are read first, because after the dismount the
// drive letter no longer leads to the volume.
BOOL CDriverClient::Unmount(LPCSTR driveRoot, BYTE force, HWND owner)
{
    int drive = -1;
    DriveLetterToMask(driveRoot, &drive);
    CString root = DriveRootWithBackslash(driveRoot);
    BOOL marked = HasDynDetMarker(root);
    CString volumePath = GetMountedVolumePath(root);
    CString label = CurrentLabel(root);
    BOOL relabel = CustomDriveLabelEnabled();
    BeginOwnMount(drive);
    // The custom label can be cleared only while the volume is mounted; if the dismount fails, the
    // label read above is put back.
    if (relabel)
        SetDriveLabel(owner, root, "");
    if (DismountWithRetries(drive, force) != VOLDRV_OK) {
        if (relabel)
            SetDriveLabel(owner, root, label);
        EndOwnMount();
        return FALSE;
    }
    LoadMountList();
    NotifyDriveChange(DBT_DEVICEREMOVECOMPLETE, drive);
    RefreshStoredIdentity(volumePath);
    // A prepared drive's container goes back to read-only and hidden once its volume is gone.
    if (marked && !volumePath.IsEmpty() && !IsDrivePath(volumePath))
        SetFileAttributesA(volumePath, MarkedContainerAttributes);
    return TRUE;
}
