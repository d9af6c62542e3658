// The driver's list of mounted volumes, cached, and the queries answered from the cache.
#include "engine/DriverClient.h"
#include "engine/DriverMessages.h"
#include "engine/Globals.h"

#include <cctype>
#include <cstring>

// Chain ids in the driver's numbering that the program names.
static const int ChainIdAes = 1;
static const int ChainIdBlowfish = 2;

static const ULONGLONG FloppyDriveSize = 1048576;

DWORD DriveLetterToMask(LPCSTR drive, int *index)
{
    int number = (drive != NULL) ? (std::toupper(static_cast<unsigned char>(drive[0])) - 'A') : -1;
    if (index != NULL)
        *index = number;
    if (number < 0 || number >= VOLDRV_DRIVE_COUNT)
        return 0;
    return 1u << number;
}

int FindHighestFreeDrive()
{
    DWORD used = GetLogicalDrives();
    for (int drive = VOLDRV_DRIVE_COUNT - 1; drive >= 0; drive--) {
        if ((used & (1u << drive)) == 0)
            return drive;
    }
    return -1;
}

BOOL CDriverClient::LoadMountList()
{
    if (m_ControlDevice == INVALID_HANDLE_VALUE)
        return FALSE;
    VolumeList list;
    std::memset(&list, 0, sizeof list);
    if (!SendRequest(IOCTL_VOLDRV_LIST_VOLUMES, &list, sizeof list)) {
        ShowDriverMessage(IDS_DC_ACCESS_FAILED);
        return FALSE;
    }
    m_MountedDrives = list.MountedDrives;
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        m_VolumeSizes[drive] = list.VolumeSize[drive];
        m_ChainIds[drive] = list.ChainId[drive];
    }
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if ((m_MountedDrives & (1u << drive)) == 0)
            continue;
        VolumeDetails details;
        std::memset(&details, 0, sizeof details);
        details.DriveNumber = drive;
        if (!SendRequest(IOCTL_VOLDRV_GET_VOLUME_INFO, &details, sizeof details)) {
            ShowDriverMessage(IDS_DC_ACCESS_FAILED);
            continue;
        }
        std::memcpy(m_VolumePaths[drive], details.VolumePath, sizeof m_VolumePaths[drive]);
        m_VolumePaths[drive][VOLDRV_PATH_CHARS - 1] = 0;
    }
    m_ListLoaded = TRUE;
    LoadActivityTimes();
    return TRUE;
}

BOOL CDriverClient::LoadActivityTimes()
{
    if (!SendRequest(IOCTL_VOLDRV_GET_ACTIVITY, &m_Activity, sizeof m_Activity)) {
        ShowDriverMessage(IDS_DC_ACCESS_FAILED);
        return FALSE;
    }
    return TRUE;
}

DWORD CDriverClient::GetMountedDrives()
{
    if (!m_ListLoaded && !LoadMountList()) {
        ShowDriverText("LoadMountList failed");
        return 0;
    }
    return m_MountedDrives;
}

BOOL CDriverClient::IsDriveMounted(LPCSTR drive)
{
    return (GetMountedDrives() & DriveLetterToMask(drive)) != 0;
}

// The driver's path of a drive, in the ANSI code page and without the "\??\" in front.
CString CDriverClient::CachedDrivePath(int drive) const
{
    char path[VOLDRV_PATH_CHARS * 3 + 1] = {0};
    WideCharToMultiByte(CP_ACP, 0, m_VolumePaths[drive], -1, path, sizeof path - 1, NULL, NULL);
    return StripToDrivePath(path);
}

int CDriverClient::FindVolumeDrive(LPCSTR volumePath)
{
    DWORD mounted = GetMountedDrives();
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if ((mounted & (1u << drive)) && CachedDrivePath(drive).CompareNoCase(volumePath) == 0)
            return drive;
    }
    return -1;
}

BOOL CDriverClient::IsVolumeMounted(LPCSTR volumePath)
{
    return FindVolumeDrive(volumePath) >= 0;
}

BOOL CDriverClient::FindVolumeByPrefix(LPCSTR prefix, CString *volumePath)
{
    DWORD mounted = GetMountedDrives();
    int length = static_cast<int>(std::strlen(prefix));
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if ((mounted & (1u << drive)) == 0)
            continue;
        CString path = CachedDrivePath(drive);
        if (path.Left(length).CompareNoCase(prefix) != 0)
            continue;
        if (volumePath != NULL)
            *volumePath = path;
        return TRUE;
    }
    return FALSE;
}

BOOL CDriverClient::FindLostDeviceDrive(CString &driveRoot)
{
    DWORD mounted = GetMountedDrives();
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if ((mounted & (1u << drive)) == 0)
            continue;
        CString path = CachedDrivePath(drive);
        if (path.Find("\\Device\\") != 0 || DeviceToDrive(path) != -1)
            continue;
        driveRoot.Format("%c:\\", 'A' + drive);
        return TRUE;
    }
    return FALSE;
}

ULONGLONG CDriverClient::GetMountedVolumeSize(LPCSTR drive)
{
    int index = -1;
    DriveLetterToMask(drive, &index);
    if (index < 0 || index >= VOLDRV_DRIVE_COUNT)
        return 0;
    return m_VolumeSizes[index];
}

CString CDriverClient::GetMountedVolumePath(LPCSTR drive)
{
    int index = -1;
    if (!IsDriveMounted(drive))
        return CString();
    DriveLetterToMask(drive, &index);
    return CachedDrivePath(index);
}

CString CDriverClient::GetDriveCipherName(LPCSTR drive)
{
    int index = -1;
    if (!IsDriveMounted(drive))
        return CString();
    DriveLetterToMask(drive, &index);
    switch (m_ChainIds[index]) {
    case ChainIdAes:
        return LoadEngineString(IDS_DC_CIPHER_AES);
    case ChainIdBlowfish:
        return LoadEngineString(IDS_DC_CIPHER_BLOWFISH);
    default:
        // Twofish (6) and every chain the program itself does not make.
        return LoadEngineString(IDS_DC_CIPHER_TWOFISH);
    }
}

ULONGLONG CDriverClient::GetDriveSize(LPCSTR driveRoot)
{
    if (GetDriveTypeName(driveRoot).IsEmpty())
        return 0;
    if (std::strcmp(driveRoot, "A:\\") == 0)
        return FloppyDriveSize;
    ULARGE_INTEGER total;
    total.QuadPart = 0;
    if (!GetDiskFreeSpaceExA(driveRoot, NULL, &total, NULL))
        total.QuadPart = 0;
    if (total.QuadPart != 0)
        return total.QuadPart;
    if (IsDriveMounted(driveRoot))
        return GetMountedVolumeSize(driveRoot);
    ULONGLONG length = 0;
    if (!GetPartitionInfo(DriveRootToDevicePath(driveRoot), &length))
        return 0;
    return length;
}
