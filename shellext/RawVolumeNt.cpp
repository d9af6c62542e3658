// The NT family's volume device: transfers at byte offsets, and the volume lock, which the file
// system grants only while no other handle is open on the volume.
#include "shellext/RawVolume.h"
#include "shellext/RawVolumeDevices.h"

#include <windows.h>
#include <winioctl.h>

namespace {

BOOL SeekToSector(DWORD First)
{
    LARGE_INTEGER Offset;
    Offset.QuadPart = LONGLONG(First) * RawVolume.SectorBytes;
    return SetFilePointerEx(RawVolume.Volume, Offset, NULL, FILE_BEGIN);
}

BOOL TransferBytes(DWORD Count, DWORD &Bytes)
{
    ULONGLONG Wanted = ULONGLONG(Count) * RawVolume.SectorBytes;
    if (Wanted == 0 || Wanted > 0xFFFFFFFF)
        return FALSE;
    Bytes = DWORD(Wanted);
    return TRUE;
}

BOOL ReadNtSectors(DWORD First, DWORD Count, BYTE *Buffer)
{
    DWORD Bytes = 0, Read = 0;
    if (!TransferBytes(Count, Bytes) || !SeekToSector(First))
        return FALSE;
    FlushFileBuffers(RawVolume.Volume);
    return ReadFile(RawVolume.Volume, Buffer, Bytes, &Read, NULL) && Read == Bytes;
}

BOOL WriteNtSectors(DWORD First, DWORD Count, const BYTE *Buffer)
{
    DWORD Bytes = 0, Written = 0;
    if (!TransferBytes(Count, Bytes) || !SeekToSector(First))
        return FALSE;
    return WriteFile(RawVolume.Volume, Buffer, Bytes, &Written, NULL) && Written == Bytes;
}

BOOL SendVolumeControl(DWORD Code)
{
    DWORD Returned = 0;
    return DeviceIoControl(RawVolume.Volume, Code, NULL, 0, NULL, 0, &Returned, NULL);
}

// Nested: only the outermost lock asks the file system. A refused lock is reported, so that no
// sector is written while the file system may still write the same ones.
BOOL LockNtVolume(BYTE, WORD)
{
    if (RawVolume.LockDepth > 0) {
        ++RawVolume.LockDepth;
        return TRUE;
    }
    if (!SendVolumeControl(FSCTL_LOCK_VOLUME))
        return FALSE;
    RawVolume.LockDepth = 1;
    return TRUE;
}

BOOL UnlockNtVolume()
{
    if (RawVolume.LockDepth >= 2) {
        --RawVolume.LockDepth;
        return TRUE;
    }
    if (RawVolume.LockDepth == 0 || !SendVolumeControl(FSCTL_UNLOCK_VOLUME))
        return FALSE;
    RawVolume.LockDepth = 0;
    return TRUE;
}

// Nobody else writes a locked NT volume.
int GetNtLockState()
{
    return 1;
}

} // namespace

BOOL OpenNtVolumeDevice(LPCSTR DriveRoot)
{
    char DevicePath[] = "\\\\.\\?:";
    DevicePath[4] = DriveRoot[0];
    RawVolume.Volume = CreateFileA(DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                   OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, NULL);
    if (RawVolume.Volume == INVALID_HANDLE_VALUE)
        return FALSE;
    RawVolumeOps = {ReadNtSectors, WriteNtSectors, LockNtVolume, UnlockNtVolume, GetNtLockState};
    DWORD SectorsPerCluster = 0, BytesPerSector = 0, FreeClusters = 0, TotalClusters = 0;
    if (!GetDiskFreeSpaceA(DriveRoot, &SectorsPerCluster, &BytesPerSector, &FreeClusters, &TotalClusters))
        return FALSE;
    RawVolume.SectorBytes = BytesPerSector;
    return TRUE;
}
