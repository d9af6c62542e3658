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

// Turns a drive text into its bit: "d:\" gives index 3 and mask 8. The index is stored even when
// it is out of range, -1 for NULL, so callers must check either it or the mask before using it on
// an array.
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
    // Searches from the last letter down, so the letters Windows tends to assign next stay free;
    // -1 when all are taken.
    for (int drive = VOLDRV_DRIVE_COUNT - 1; drive >= 0; drive--) {
        if ((used & (1u << drive)) == 0)
            return drive;
    }
    return -1;
}

// The requests run without the cache's lock, so that a message box never holds up a worker;
// the answers go into the cache at once.
BOOL CDriverClient::LoadMountList()
{
    if (m_ControlDevice == INVALID_HANDLE_VALUE)
        return FALSE;
    // Zeroed because the same record is both request and answer.
    VolumeList list;
    std::memset(&list, 0, sizeof list);
    if (!SendRequest(IOCTL_VOLDRV_LIST_VOLUMES, &list, sizeof list)) {
        ShowDriverMessage(IDS_DRIVER_ACCESS_FAILED);
        return FALSE;
    }
    DWORD answered = 0;
    // Entries stay uninitialised for drives that are not mounted; the answered mask tells
    // StoreMountList which ones it may read.
    VolumeDetails details[VOLDRV_DRIVE_COUNT];
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if ((list.MountedDrives & (1u << drive)) == 0)
            continue;
        std::memset(&details[drive], 0, sizeof details[drive]);
        details[drive].DriveNumber = drive;
        if (!SendRequest(IOCTL_VOLDRV_GET_VOLUME_INFO, &details[drive], sizeof details[drive])) {
            ShowDriverMessage(IDS_DRIVER_ACCESS_FAILED);
            // One failed drive does not spoil the list: it stays mounted, only its answered bit is
            // missing.
            continue;
        }
        answered |= 1u << drive;
    }
    StoreMountList(list, details, answered);
    // Its result is ignored on purpose of the return value here: the mount list is already stored
    // and valid without the activity times.
    LoadActivityTimes();
    return TRUE;
}

// A drive whose details did not come keeps the path it had.
void CDriverClient::StoreMountList(const VolumeList &list, const VolumeDetails *details, DWORD answered)
{
    // One lock covers the whole update, so readers never see the new mask with old sizes or chain
    // ids.
    std::lock_guard<std::mutex> guard(m_CacheLock);
    m_MountedDrives = list.MountedDrives;
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        m_VolumeSizes[drive] = list.VolumeSize[drive];
        m_ChainIds[drive] = list.ChainId[drive];
        if ((answered & (1u << drive)) == 0)
            continue;
        std::memcpy(m_VolumePaths[drive], details[drive].VolumePath, sizeof m_VolumePaths[drive]);
        // Forces a terminator, since the conversion in CachedDrivePath reads up to the first zero.
        m_VolumePaths[drive][VOLDRV_PATH_CHARS - 1] = 0;
    }
    m_ListLoaded = TRUE;
}

BOOL CDriverClient::LoadActivityTimes()
{
    ActivityList activity;
    std::memset(&activity, 0, sizeof activity);
    if (!SendRequest(IOCTL_VOLDRV_GET_ACTIVITY, &activity, sizeof activity)) {
        ShowDriverMessage(IDS_DRIVER_ACCESS_FAILED);
        return FALSE;
    }
    // Taken only after the request has been answered; until then the previous times stay in place.
    std::lock_guard<std::mutex> guard(m_CacheLock);
    m_Activity = activity;
    return TRUE;
}

DWORD CDriverClient::GetMountedDrives()
{
    // Both calls take m_CacheLock themselves, so it must not be held here: a std::mutex can't be
    // locked twice by one thread. The list is fetched on first use and afterwards answered from
    // the cache.
    if (!IsListLoaded() && !LoadMountList()) {
        ShowDriverText("LoadMountList failed");
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_CacheLock);
    return m_MountedDrives;
}

BOOL CDriverClient::IsListLoaded() const
{
    std::lock_guard<std::mutex> guard(m_CacheLock);
    return m_ListLoaded;
}

BOOL CDriverClient::IsDriveMounted(LPCSTR drive)
{
    // An invalid drive has mask 0 and therefore counts as not mounted.
    return (GetMountedDrives() & DriveLetterToMask(drive)) != 0;
}

// The driver's path of a drive, in the ANSI code page and without the "\??\" in front.
CString CDriverClient::CachedDrivePath(int drive) const
{
    WCHAR wide[VOLDRV_PATH_CHARS];
    {
        // Only the copy is made under the lock; conversion and stripping work on the local buffer.
        std::lock_guard<std::mutex> guard(m_CacheLock);
        std::memcpy(wide, m_VolumePaths[drive], sizeof wide);
    }
    // Room for three bytes per wide character. The last byte is kept out of the size passed, so it
    // remains the terminator.
    char path[VOLDRV_PATH_CHARS * 3 + 1] = {0};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, path, sizeof path - 1, NULL, NULL);
    return StripToDrivePath(path);
}

int CDriverClient::FindVolumeDrive(LPCSTR volumePath)
{
    // The mask is a snapshot, while the paths are read one by one under the lock. The comparison
    // ignores case but needs the whole path; -1 means that no drive holds it.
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

// Returns the match with the lowest drive letter and ignores case. volumePath may be NULL when
// only the existence matters, and is left untouched when nothing matches.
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

// Reads the cache as it is and does not fetch the list, so the answer is 0 before the first load.
// Callers go through IsDriveMounted first when they need it filled.
ULONGLONG CDriverClient::GetMountedVolumeSize(LPCSTR drive)
{
    int index = -1;
    DriveLetterToMask(drive, &index);
    if (index < 0 || index >= VOLDRV_DRIVE_COUNT)
        return 0;
    std::lock_guard<std::mutex> guard(m_CacheLock);
    return m_VolumeSizes[index];
}

CString CDriverClient::GetMountedVolumePath(LPCSTR drive)
{
    int index = -1;
    if (!IsDriveMounted(drive))
        return CString();
    // The index is valid here without a check, because IsDriveMounted is true only for a letter
    // with a nonzero mask.
    DriveLetterToMask(drive, &index);
    return CachedDrivePath(index);
}

CString CDriverClient::GetDriveCipherName(LPCSTR drive)
{
    int index = -1;
    if (!IsDriveMounted(drive))
        return CString();
    DriveLetterToMask(drive, &index);
    int chainId = 0;
    {
        // The id is copied out so that the string is loaded without holding the lock.
        std::lock_guard<std::mutex> guard(m_CacheLock);
        chainId = m_ChainIds[index];
    }
    switch (chainId) {
    case ChainIdAes:
        return LoadEngineString(IDS_CIPHER_AES);
    case ChainIdBlowfish:
        return LoadEngineString(IDS_CIPHER_BLOWFISH);
    default:
        // Twofish (6) and every chain the program itself does not make.
        return LoadEngineString(IDS_CIPHER_TWOFISH);
    }
}

// Tries the sources in order: the free-space query, then the cached size of a mounted volume, then
// the partition's length. The later ones serve drives whose file system can't report a size, such
// as unformatted ones.
ULONGLONG CDriverClient::GetDriveSize(LPCSTR driveRoot)
{
    if (GetDriveTypeName(driveRoot).IsEmpty())
        return 0;
    // Answered with a fixed size before any query, so the floppy drive is not accessed for its
    // size.
    if (std::strcmp(driveRoot, "A:\\") == 0)
        return FloppyDriveSize;
    ULARGE_INTEGER total;
    total.QuadPart = 0;
    if (!GetDiskFreeSpaceExA(driveRoot, NULL, &total, NULL))
        total.QuadPart = 0;
    if (total.QuadPart != 0)
        return total.QuadPart;
    // This call also loads the mount list if needed, so the size read next comes from a filled
    // cache.
    if (IsDriveMounted(driveRoot))
        return GetMountedVolumeSize(driveRoot);
    ULONGLONG length = 0;
    if (!GetPartitionInfo(DriveRootToDevicePath(driveRoot), &length))
        return 0;
    return length;
}
