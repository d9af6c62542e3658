#include "shellext/RawVolume.h"

#include "shellext/FileSystemDetect.h"
#include "shellext/RawVolumeDevices.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

RAW_VOLUME_STATE RawVolume{INVALID_HANDLE_VALUE, 0, 0, 0, {}, NULL, NULL, 0};
RAW_VOLUME_OPS RawVolumeOps{};

namespace {

constexpr DWORD LARGEST_SECTOR = 4096;
constexpr DWORD FIRST_CLUSTER = 2;

// The bytes the entries of clusters 0 to ClusterCount + 1 take in the FAT, in whole sectors.
DWORD FatSectorsNeeded()
{
    const FAT_GEOMETRY &Geometry = RawVolume.Geometry;
    ULONGLONG Entries = ULONGLONG(Geometry.ClusterCount) + 2;
    ULONGLONG Bytes = FatState == FAT_STATE_FAT32 ? Entries * 4
                      : FatState == FAT_STATE_FAT16 ? Entries * 2
                                                     : (Entries * 3 + 1) / 2;
    return DWORD((Bytes + Geometry.BytesPerSector - 1) / Geometry.BytesPerSector);
}

DWORD ClusterSector(DWORD Cluster)
{
    return RawVolume.Geometry.FirstDataSector + (Cluster - FIRST_CLUSTER) * RawVolume.Geometry.SectorsPerCluster;
}

// The chain from First, checked against the FAT copy and against the buffer meant to hold it.
BOOL ChainForBuffer(DWORD First, DWORD BufferBytes, CDWordArray &Clusters)
{
    if (RawVolume.FatCopy == NULL || RawVolume.FatType == NULL)
        return FALSE;
    if (!WalkClusterChain(RawVolume.FatCopy, RawVolume.FatCopyBytes, RawVolume.Geometry, *RawVolume.FatType, First,
                          Clusters))
        return FALSE;
    return ULONGLONG(Clusters.GetSize()) * RawVolume.Geometry.BytesPerCluster == BufferBytes;
}

void UnlockTwice()
{
    RawVolumeOps.Unlock();
    RawVolumeOps.Unlock();
}

} // namespace

void ResetRawVolumeState()
{
    RawVolume.Volume = INVALID_HANDLE_VALUE;
    RawVolume.DriveIndex = 0;
    RawVolume.LockDepth = 0;
    RawVolume.SectorBytes = 0;
    RawVolume.Geometry = {};
    RawVolume.FatType = NULL;
}

BOOL IsWindows9x()
{
    OSVERSIONINFOA Version{};
    Version.dwOSVersionInfoSize = sizeof(Version);
    return GetVersionExA(&Version) && Version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

BOOL OpenRawVolume(LPCSTR DriveRoot)
{
    CloseRawVolume();
    RawVolume.DriveIndex = BYTE(std::toupper(static_cast<unsigned char>(DriveRoot[0])) - 'A');
    return IsWindows9x() ? OpenVwin32Device() : OpenNtVolumeDevice(DriveRoot);
}

void CloseRawVolume()
{
    if (RawVolume.Volume != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(RawVolume.Volume);
        CloseHandle(RawVolume.Volume);
    }
    RawVolume.Volume = INVALID_HANDLE_VALUE;
    RawVolume.LockDepth = 0;
}

BOOL ReadFatBootSector()
{
    if (RawVolume.Volume == INVALID_HANDLE_VALUE)
        return FALSE;
    // The device's own sector size sizes the buffer; without one (9x) the largest a FAT volume has.
    DWORD SectorSize = RawVolume.SectorBytes ? RawVolume.SectorBytes : LARGEST_SECTOR;
    if (SectorSize < 512 || SectorSize > LARGEST_SECTOR)
        return FALSE;
    RawVolume.SectorBytes = SectorSize;
    std::unique_ptr<BYTE[]> Sector(new (std::nothrow) BYTE[SectorSize]());
    if (!Sector || !RawVolumeOps.Lock(1, 1))
        return FALSE;
    BOOL Parsed = RawVolumeOps.ReadSectors(0, 1, Sector.get()) &&
                  ParseFatBootSector(Sector.get(), SectorSize, FatState == FAT_STATE_FAT32, RawVolume.Geometry);
    RawVolumeOps.Unlock();
    if (Parsed)
        RawVolume.SectorBytes = RawVolume.Geometry.BytesPerSector;
    return Parsed;
}

void SetFatType()
{
    if (FatState == FAT_STATE_FAT)
        FatState = FatStateOfClusterCount(RawVolume.Geometry.ClusterCount);
    RawVolume.FatType = &FatTypeValues(FatState);
}

int LoadFatCopy()
{
    FreeFatCopy();
    if (RawVolume.FatType == NULL || RawVolume.Geometry.BytesPerSector == 0)
        return FAT_COPY_NOT_READ;
    DWORD Sectors = FatSectorsNeeded();
    ULONGLONG Bytes = ULONGLONG(Sectors) * RawVolume.Geometry.BytesPerSector;
    BYTE *Copy = Bytes <= 0xFFFFFFFF ? new (std::nothrow) BYTE[Bytes]() : NULL;
    if (Copy == NULL)
        return FAT_COPY_NOT_READ;
    if (ReadVolumeSectors(RawVolume.Geometry.ReservedSectors, Sectors, Copy) != RAW_IO_DONE) {
        delete[] Copy;
        return FAT_COPY_NOT_READ;
    }
    if (!CheckFatTable(Copy, DWORD(Bytes), RawVolume.Geometry, *RawVolume.FatType)) {
        delete[] Copy;
        return FAT_COPY_INVALID;
    }
    RawVolume.FatCopy = Copy;
    RawVolume.FatCopyBytes = DWORD(Bytes);
    return FAT_COPY_VALID;
}

void FreeFatCopy()
{
    delete[] RawVolume.FatCopy;
    RawVolume.FatCopy = NULL;
    RawVolume.FatCopyBytes = 0;
}

int ReadVolumeSectors(DWORD First, DWORD Count, BYTE *Buffer)
{
    return RawVolumeOps.ReadSectors && RawVolumeOps.ReadSectors(First, Count, Buffer) ? RAW_IO_DONE : RAW_IO_FAILED;
}

int WriteVolumeSectors(DWORD First, DWORD Count, const BYTE *Buffer)
{
    if (RawVolumeOps.Lock == NULL || !RawVolumeOps.Lock(2, 0))
        return RAW_IO_FAILED;
    if (!RawVolumeOps.Lock(3, 0)) {
        RawVolumeOps.Unlock();
        return RAW_IO_FAILED;
    }
    if (RawVolumeOps.GetLockState() != 1) {
        UnlockTwice();
        return RAW_IO_FOREIGN_WRITES;
    }
    BOOL Written = RawVolumeOps.WriteSectors(First, Count, Buffer);
    UnlockTwice();
    return Written ? RAW_IO_DONE : RAW_IO_FAILED;
}

BOOL ClusterChainLength(DWORD First, DWORD &Length)
{
    Length = 0;
    CDWordArray Clusters;
    if (RawVolume.FatCopy == NULL || RawVolume.FatType == NULL ||
        !WalkClusterChain(RawVolume.FatCopy, RawVolume.FatCopyBytes, RawVolume.Geometry, *RawVolume.FatType, First,
                          Clusters))
        return FALSE;
    ULONGLONG Bytes = ULONGLONG(Clusters.GetSize()) * RawVolume.Geometry.BytesPerCluster;
    if (Bytes == 0 || Bytes > 0xFFFFFFFF)
        return FALSE;
    Length = DWORD(Bytes);
    return TRUE;
}

BOOL ReadClusterChain(DWORD First, BYTE *Buffer, DWORD BufferBytes)
{
    CDWordArray Clusters;
    if (!ChainForBuffer(First, BufferBytes, Clusters))
        return FALSE;
    for (INT_PTR Index = 0; Index < Clusters.GetSize(); ++Index)
        if (ReadVolumeSectors(ClusterSector(Clusters[Index]), RawVolume.Geometry.SectorsPerCluster,
                              Buffer + Index * RawVolume.Geometry.BytesPerCluster) != RAW_IO_DONE)
            return FALSE;
    return TRUE;
}

int WriteClusterChain(DWORD First, const BYTE *Buffer, DWORD BufferBytes)
{
    CDWordArray Clusters;
    if (!ChainForBuffer(First, BufferBytes, Clusters))
        return RAW_IO_FAILED;
    int Result = RAW_IO_DONE;
    for (INT_PTR Index = 0; Index < Clusters.GetSize() && Result == RAW_IO_DONE; ++Index)
        Result = WriteVolumeSectors(ClusterSector(Clusters[Index]), RawVolume.Geometry.SectorsPerCluster,
                                    Buffer + Index * RawVolume.Geometry.BytesPerCluster);
    FlushFileBuffers(RawVolume.Volume);
    return Result;
}
