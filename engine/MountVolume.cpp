// Mounting a container file, a partition or a drive on a drive letter.
#include "engine/DriverClient.h"
#include "engine/DriverMessages.h"
#include "engine/Globals.h"
#include "engine/MountSupport.h"
#include "engine/RegistryAccess.h"

#include "crypto/Wipe.h"

#include <dbt.h>

#include <cstring>
#include <ctime>

static const char OptionKey[] = "Software\\Korvana\\Option";
// A container path goes to the driver behind "\??\", a device path as it stands.
static const int MaxContainerPathChars = VOLDRV_CONTAINER_PATH_CHARS;
static const int MaxDevicePathChars = VOLDRV_PATH_CHARS - 1;
static const size_t MaxPasswordBytes = VOLDRV_PASSWORD_BYTES - 1;

static BOOL StartsWithDevice(LPCSTR path)
{
    return std::strncmp(path, "\\Device\\", 8) == 0;
}

static BOOL IsDriveRootShape(LPCSTR path)
{
    size_t length = std::strlen(path);
    if (length != 2 && length != 3)
        return FALSE;
    BOOL letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return letter && path[1] == ':' && (length == 2 || path[2] == '\\');
}

BOOL CustomDriveLabelEnabled()
{
    return CRegistryAccess::ReadByte(HKEY_CURRENT_USER, OptionKey, "CustomDriveLabel", REG_DWORD) == 1;
}

// A drive is named by its root or by its kernel device path; anything else is a container
// file, whatever its extension is written like.
BOOL CDriverClient::IsDrivePath(LPCSTR path)
{
    return IsDriveRootShape(path) || StartsWithDevice(path);
}

BOOL CDriverClient::IsHostDriveRemovable(LPCSTR volumePath)
{
    if (m_FormattingMount)
        return FALSE;
    CString root;
    if (StartsWithDevice(volumePath)) {
        int drive = DeviceToDrive(volumePath);
        if (drive < 0)
            return FALSE;
        root.Format("%c:\\", 'A' + drive);
    } else {
        CString path = volumePath;
        int backslash = path.Find('\\');
        if (backslash < 0)
            return FALSE;
        root = path.Left(backslash + 1);
    }
    return GetDriveTypeName(root) == LoadEngineString(IDS_DRIVE_REMOVABLE);
}

// The path as the driver gets it: a drive root becomes the device behind it.
static CString VolumePathToSend(CDriverClient &client, LPCSTR volumePath, BOOL *container)
{
    *container = FALSE;
    if (StartsWithDevice(volumePath))
        return volumePath;
    if (client.IsDrivePath(volumePath))
        return client.DriveRootToDevicePath(DriveRootWithBackslash(volumePath));
    *container = TRUE;
    return volumePath;
}

// The driver's fields are bounded; a path that does not fit is refused rather than cut.
static BOOL PathFitsRequest(LPCSTR path, BOOL container)
{
    int chars = MultiByteToWideChar(CP_ACP, 0, path, -1, NULL, 0) - 1;
    if (chars <= 0)
        return FALSE;
    return chars <= (container ? MaxContainerPathChars : MaxDevicePathChars);
}

// The path has been measured against its field before.
void CDriverClient::FillMountRequest(MountRequest &request, LPCSTR volumePath, int drive, LPCSTR password)
{
    std::memset(&request, 0, sizeof request);
    MultiByteToWideChar(CP_ACP, 0, volumePath, -1, request.VolumePath, VOLDRV_PATH_CHARS);
    // The header writer keys a volume with at most the first 64 bytes of its password.
    size_t passwordLength = std::strlen(password);
    if (passwordLength > MaxPasswordBytes)
        passwordLength = MaxPasswordBytes;
    std::memcpy(request.Password, password, passwordLength);
    request.PasswordLength = static_cast<uint32_t>(passwordLength);
    request.DriveNumber = static_cast<uint32_t>(drive);
    request.Removable = IsHostDriveRemovable(volumePath) ? 1 : 0;
    request.Exclusive = 1;
    request.UseMountManager = 1;
    request.MountTime = static_cast<uint32_t>(std::time(NULL));
}

// The record carries the password: it lives in locked memory and is wiped before it is freed.
static MountRequest *AllocateLockedRequest()
{
    void *memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(MountRequest));
    if (memory != NULL)
        VirtualLock(memory, sizeof(MountRequest));
    return static_cast<MountRequest *>(memory);
}

static void FreeLockedRequest(MountRequest *request)
{
    WipeMemory(request, sizeof *request);
    VirtualUnlock(request, sizeof *request);
    HeapFree(GetProcessHeap(), 0, request);
}

static void RestoreAttributes(BOOL container, LPCSTR path, DWORD attributes)
{
    if (container && attributes != 0 && attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(path, attributes);
}

BOOL CDriverClient::Mount(LPCSTR volumePath, LPCSTR driveRoot, LPCSTR password, HWND owner)
{
    m_LastMountResult = MOUNT_FAILED_BEFORE_DRIVER;
    BOOL container = FALSE;
    CString path = VolumePathToSend(*this, volumePath, &container);
    if (m_ControlDevice == INVALID_HANDLE_VALUE)
        return FALSE;
    if (IsVolumeMounted(path)) {
        ShowDriverMessage(IDS_ALREADY_MOUNTED);
        return FALSE;
    }
    if (!PathFitsRequest(path, container)) {
        ShowDriverMessage(IDS_MOUNT_FAILED);
        return FALSE;
    }
    int drive = -1;
    DriveLetterToMask(driveRoot, &drive);
    MountRequest *request = AllocateLockedRequest();
    if (request == NULL)
        return FALSE;
    DWORD attributes = 0;
    if (container) {
        attributes = GetFileAttributesA(path);
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    }
    FillMountRequest(*request, path, drive, password);
    BeginOwnMount(drive);
    BOOL sent = SendRequest(IOCTL_VOLDRV_MOUNT, request, sizeof *request);
    if (sent && request->Result != 0)
        m_LastMountResult = request->Result;
    FreeLockedRequest(request);
    if (!sent) {
        if (CreateRetryPass)
            ShowDriverMessage(IDS_MOUNT_FAILED);
        EndOwnMount();
        RestoreAttributes(container, path, attributes);
        return FALSE;
    }
    // The driver's verdict is the drive letter in its list, not the result field.
    LoadMountList();
    if (!IsDriveMounted(driveRoot)) {
        ShowDriverMessage(IDS_MOUNT_FAILED);
        EndOwnMount();
        RestoreAttributes(container, path, attributes);
        return FALSE;
    }
    m_LastMountResult = 0;
    NotifyDriveChange(DBT_DEVICEARRIVAL, drive);
    if (CustomDriveLabelEnabled())
        SetDriveLabel(owner, DriveRootWithBackslash(driveRoot), LoadEngineString(IDS_MOUNTED_LABEL));
    return TRUE;
}
