// Sector 0 of a volume, partition queries, and the mapping between kernel device names, links
// and drive letters through the driver's link request.
#include "engine/DriverClient.h"
#include "engine/RawDeviceName.h"

#include "crypto/Wipe.h"

#include <ntdddisk.h>
#include <ntddstor.h>

#include <cstring>

static const int VolumeSectorBytes = 512;
static const int MaxDiskNumber = 63;
static const int MaxPartitionNumber = 31;
static const DWORD ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
static const DWORD StorageDescriptorBytes = 551;

static BOOL IsDevicePath(LPCSTR path)
{
    // The comparison is case-sensitive and covers the 8 characters of the prefix, including both
    // backslashes.
    return std::strncmp(path, "\\Device\\", 8) == 0;
}

// UTF-16 of an ANSI text into a driver field, NUL included; FALSE when it does not fit.
static BOOL ToDriverField(LPCSTR text, WCHAR *field, int fieldChars)
{
    // The whole field is cleared first, so no stale bytes behind the text travel to the driver.
    std::memset(field, 0, fieldChars * sizeof(WCHAR));
    return MultiByteToWideChar(CP_ACP, 0, text, -1, field, fieldChars) > 0;
}

// A driver field back to ANSI, up to its NUL or its end.
static CString FromDriverField(const WCHAR *field, int fieldChars)
{
    int length = 0;
    while (length < fieldChars && field[length] != 0)
        length++;
    if (length == 0)
        return CString();
    CString text;
    // The first conversion only measures. With an explicit length no NUL is written, which is why
    // ReleaseBuffer is told the byte count instead of searching for the end.
    int bytes = WideCharToMultiByte(CP_ACP, 0, field, length, NULL, 0, NULL, NULL);
    LPSTR buffer = text.GetBuffer(bytes);
    WideCharToMultiByte(CP_ACP, 0, field, length, buffer, bytes, NULL, NULL);
    text.ReleaseBuffer(bytes);
    return text;
}

// Tries first to open with no sharing, so that nobody else can open the file during the read. That
// fails when another handle is already open, and the second try then shares reading and writing.
static HANDLE OpenForReading(LPCSTR path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileA(path, GENERIC_READ, ShareReadWrite, NULL, OPEN_EXISTING, 0, NULL);
    return file;
}

// The header sector holds the volume's salt and its enciphered keys: it stays in locked memory
// and is wiped before the memory goes back.
static BOOL ReadFirstSector(LPCSTR path, BYTE *sector)
{
    BYTE work[VolumeSectorBytes];
    VirtualLock(work, sizeof work);
    HANDLE file = OpenForReading(path);
    BOOL done = FALSE;
    if (file != INVALID_HANDLE_VALUE) {
        UINT read = _lread(static_cast<HFILE>(reinterpret_cast<INT_PTR>(file)), work, sizeof work);
        // A failed read and a short one both differ from 512, so a file smaller than one sector
        // counts as unreadable.
        done = (read == sizeof work);
        CloseHandle(file);
    }
    // The caller's buffer is written only after a complete read and keeps its old content on
    // failure.
    if (done)
        std::memcpy(sector, work, sizeof work);
    WipeMemory(work, sizeof work);
    VirtualUnlock(work, sizeof work);
    return done;
}

// Fills 512 bytes at sector. A kernel name such as "\Device\Harddisk0\Partition1" is no path that
// CreateFile accepts, so it is opened through the path its CRawDeviceName supplies.
BOOL CDriverClient::ReadVolumeSector(LPCSTR path, BYTE *sector)
{
    if (!IsDevicePath(path))
        return ReadFirstSector(path, sector);
    CRawDeviceName device(path);
    if (!device.IsDefined())
        return FALSE;
    return ReadFirstSector(device.OpenPath(), sector);
}

// The caller's buffer serves as the request record itself and must hold at least a ProbeRequest;
// its former content is lost.
BOOL CDriverClient::ProbePath(LPCSTR path, BYTE *workBuffer)
{
    if (m_ControlDevice == INVALID_HANDLE_VALUE)
        return FALSE;
    ProbeRequest *request = reinterpret_cast<ProbeRequest *>(workBuffer);
    std::memset(request, 0, sizeof *request);
    if (!ToDriverField(path, request->Path, VOLDRV_PATH_CHARS))
        return FALSE;
    if (SendRequest(IOCTL_VOLDRV_PROBE_PATH, request, sizeof *request))
        return TRUE;
    // A sharing violation proves that the path exists and is merely in use, so it counts as found.
    // The error code belongs to the request above, so no other call may come between them.
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

BOOL CDriverClient::GetPartitionInfo(LPCSTR devicePath, ULONGLONG *size, DWORD *type, BOOL *removable)
{
    BYTE probe[sizeof(ProbeRequest)];
    if (!ProbePath(devicePath, probe))
        return FALSE;
    // A caller that wants none of the three values only asks whether the path exists, and the
    // driver's probe has answered that without opening the disk.
    if (size == NULL && type == NULL && removable == NULL)
        return TRUE;
    CRawDeviceName device(devicePath);
    if (!device.IsDefined())
        return FALSE;
    HANDLE disk = CreateFileA(device.OpenPath(), GENERIC_READ, ShareReadWrite, NULL, OPEN_EXISTING, 0, NULL);
    if (disk == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL result = FALSE;
    DWORD returned = 0;
    if (removable != NULL) {
        DISK_GEOMETRY geometry;
        result = DeviceIoControl(disk, IOCTL_DISK_GET_DRIVE_GEOMETRY, NULL, 0, &geometry, sizeof geometry,
                                 &returned, NULL);
        if (result)
            *removable = (geometry.MediaType == RemovableMedia);
    }
    if (size != NULL || type != NULL) {
        PARTITION_INFORMATION partition;
        result = DeviceIoControl(disk, IOCTL_DISK_GET_PARTITION_INFO, NULL, 0, &partition, sizeof partition,
                                 &returned, NULL);
        if (result && size != NULL)
            *size = partition.PartitionLength.QuadPart;
        if (result && type != NULL)
            *type = partition.PartitionType;
    }
    CloseHandle(disk);
    return result;
}

// Returns an empty text when the control device is not open, the name is too long for the driver's
// field or the driver refuses the request. Callers take that as "not a link".
CString CDriverClient::ResolveSymbolicLink(LPCSTR linkName)
{
    if (m_ControlDevice == INVALID_HANDLE_VALUE)
        return CString();
    LinkQuery query;
    std::memset(&query, 0, sizeof query);
    if (!ToDriverField(linkName, query.LinkName, VOLDRV_PATH_CHARS))
        return CString();
    if (!SendRequest(IOCTL_VOLDRV_RESOLVE_LINK, &query, sizeof query))
        return CString();
    return FromDriverField(query.Target, VOLDRV_PATH_CHARS);
}

static CString DriveLinkName(int drive)
{
    CString link;
    link.Format("\\DosDevices\\%c:", 'A' + drive);
    return link;
}

// The first drive whose letter link leads where the path leads, given the drives' targets.
static int FirstDriveWithTarget(const CString &target, const CString driveTargets[VOLDRV_DRIVE_COUNT])
{
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        // A letter without a link has an empty target and is passed over, since it leads to no
        // device.
        if (!driveTargets[drive].IsEmpty() && driveTargets[drive].CompareNoCase(target) == 0)
            return drive;
    }
    return -1;
}

// Accepts a link as well as a device name: a path that does not resolve is taken as the target
// itself. The letters are then tried from A on, and the first that leads to the same target wins;
// -1 means none does.
int CDriverClient::DeviceToDrive(LPCSTR path)
{
    CString target = ResolveSymbolicLink(path);
    if (target.IsEmpty())
        target = path;
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        CString driveTarget = ResolveSymbolicLink(DriveLinkName(drive));
        if (!driveTarget.IsEmpty() && driveTarget.CompareNoCase(target) == 0)
            return drive;
    }
    return -1;
}

// The driver resolves links in one direction only, so the way back from a letter is a search:
// device names are built, resolved and compared with what the letters point to. A: and B: are
// answered at once. The other roots can cost up to 64 times 32, or 2048, requests, and an unknown
// root costs them all before the empty result.
CString CDriverClient::DriveRootToDevicePath(LPCSTR driveRoot)
{
    if (std::strcmp(driveRoot, "A:\\") == 0)
        return "\\Device\\Floppy0";
    if (std::strcmp(driveRoot, "B:\\") == 0)
        return "\\Device\\Floppy1";
    // The drive links do not change during the search; read them once instead of once per candidate.
    CString driveTargets[VOLDRV_DRIVE_COUNT];
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++)
        driveTargets[drive] = ResolveSymbolicLink(DriveLinkName(drive));
    for (int disk = 0; disk <= MaxDiskNumber; disk++) {
        for (int partition = 0; partition <= MaxPartitionNumber; partition++) {
            CString devicePath;
            devicePath.Format("\\Device\\Harddisk%d\\Partition%d", disk, partition);
            CString target = ResolveSymbolicLink(devicePath);
            // A candidate that does not resolve is compared under its own name, which matches
            // letters linked directly to it.
            int drive = FirstDriveWithTarget(target.IsEmpty() ? devicePath : target, driveTargets);
            if (drive < 0)
                continue;
            CString root;
            root.Format("%c:\\", 'A' + drive);
            // This comparison is exact, so the root has to be given as "E:\", with a capital
            // letter and the backslash.
            if (root == driveRoot)
                return devicePath;
        }
    }
    return CString();
}

BOOL CDriverClient::DriveRootExists(LPCSTR driveRoot)
{
    char roots[1024] = {0};
    DWORD length = GetLogicalDriveStringsA(sizeof roots - 1, roots);
    // A result at or above the buffer size is the size that would be needed, not the length of a
    // list, so the buffer holds nothing usable.
    if (length == 0 || length >= sizeof roots)
        return FALSE;
    // The roots lie one behind another, each with its NUL, and an empty one ends the list. After
    // "C:\" the pointer moves on by 3 + 1 characters.
    for (LPCSTR root = roots; *root != 0; root += std::strlen(root) + 1) {
        if (CString(root).CompareNoCase(driveRoot) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL FindDriveBySerial(DWORD serial, CString *driveRoot)
{
    DWORD present = GetLogicalDrives();
    for (int drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if ((present & (1u << drive)) == 0)
            continue;
        CString root;
        root.Format("%c:\\", 'A' + drive);
        DWORD driveSerial = 0;
        // Drives without a readable volume, such as an empty card reader, fail here and are
        // skipped. If two volumes share a serial, the lower letter wins.
        if (!GetVolumeInformationA(root, NULL, 0, &driveSerial, NULL, NULL, NULL, 0) || driveSerial != serial)
            continue;
        if (driveRoot != NULL)
            *driveRoot = root;
        return TRUE;
    }
    return FALSE;
}

// On entry size holds the room in buffer, on success the bytes copied: with room for 551 and 120
// returned it becomes 120. A size of 0 only asks whether the query works and leaves buffer
// untouched. On failure neither is changed.
BOOL QueryStorageDescriptor(LPCSTR driveRoot, BYTE *buffer, DWORD *size)
{
    CString path;
    path.Format("\\\\?\\%c:", driveRoot[0]);
    HANDLE drive = CreateFileA(path, GENERIC_READ, ShareReadWrite, NULL, OPEN_EXISTING, 0, NULL);
    if (drive == INVALID_HANDLE_VALUE)
        return FALSE;
    STORAGE_PROPERTY_QUERY query;
    std::memset(&query, 0, sizeof query);
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    BYTE descriptor[StorageDescriptorBytes];
    std::memset(descriptor, 0, sizeof descriptor);
    DWORD returned = 0;
    BOOL done = DeviceIoControl(drive, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor,
                                sizeof descriptor, &returned, NULL);
    CloseHandle(drive);
    if (!done)
        return FALSE;
    if (*size != 0) {
        DWORD copied = (*size < returned) ? *size : returned;
        std::memcpy(buffer, descriptor, copied);
        *size = copied;
    }
    return TRUE;
}

BOOL IsWindowsXP()
{
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version))
        return FALSE;
    // Windows XP is version 5.1; its 64-bit edition and Server 2003 report 5.2 and do not count.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 5 &&
           version.dwMinorVersion == 1;
}
