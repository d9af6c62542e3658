// Sector access to the volume that held the deleted items: the volume device on the NT family, the
// VWIN32 device on Windows 9x, behind one table of operations. One volume is handled at a time.
#pragma once

#include <windef.h>

#include "shellext/RawVolumeFat.h"

struct RAW_VOLUME_OPS {
    BOOL (*ReadSectors)(DWORD First, DWORD Count, BYTE *Buffer);
    BOOL (*WriteSectors)(DWORD First, DWORD Count, const BYTE *Buffer);
    BOOL (*Lock)(BYTE Level, WORD Permissions); // FALSE when the system refused it
    BOOL (*Unlock)();
    int (*GetLockState)(); // 1 not written by others while locked, 2 written, -1 error
};

// The module-wide raw-volume state.
struct RAW_VOLUME_STATE {
    HANDLE Volume; // INVALID_HANDLE_VALUE when none
    BYTE DriveIndex; // 0 for A:
    BYTE LockDepth;  // nesting of the NT volume lock
    DWORD SectorBytes; // of each transfer: the device's until the boot sector gives the volume's
    FAT_GEOMETRY Geometry;
    const FAT_TYPE_VALUES *FatType;
    BYTE *FatCopy;
    DWORD FatCopyBytes;
};
extern RAW_VOLUME_STATE RawVolume;
extern RAW_VOLUME_OPS RawVolumeOps;

// Clears the state, closing nothing (DetectFileSystem's reset).
void ResetRawVolumeState();
BOOL IsWindows9x();

// Opens the device for the volume of DriveRoot ("C:\") and selects the operations. On NT the result
// is whether the sector size could be read; on 9x it is FALSE even with an open device.
BOOL OpenRawVolume(LPCSTR DriveRoot);
void CloseRawVolume();

// Reads sector 0 under a level-1 lock and parses it; FALSE when it is unreadable or invalid.
BOOL ReadFatBootSector();
// Cluster count, bytes per cluster and the FAT type of the volume, from the geometry read.
void SetFatType();

enum { FAT_COPY_NOT_READ = 0, FAT_COPY_VALID = 1, FAT_COPY_INVALID = 2 };
int LoadFatCopy();
void FreeFatCopy();

enum { RAW_IO_FAILED = 0, RAW_IO_DONE = 1, RAW_IO_FOREIGN_WRITES = 3 };
int ReadVolumeSectors(DWORD First, DWORD Count, BYTE *Buffer);
// Writes only under the level-2 and level-3 locks, and not when others wrote meanwhile.
int WriteVolumeSectors(DWORD First, DWORD Count, const BYTE *Buffer);

// The byte length of the chain from First; FALSE for a broken chain.
BOOL ClusterChainLength(DWORD First, DWORD &Length);
// Buffer holds BufferBytes, which must be the chain's length.
BOOL ReadClusterChain(DWORD First, BYTE *Buffer, DWORD BufferBytes);
int WriteClusterChain(DWORD First, const BYTE *Buffer, DWORD BufferBytes);
