// Windows 9x: the VWIN32 device's DOS services. Its records carry 32-bit addresses, so every
// transfer passes through one bounce block from VirtualAlloc, which VWIN32 can address.
#include "shellext/FileSystemDetect.h"
#include "shellext/RawVolume.h"
#include "shellext/RawVolumeDevices.h"

#include <windows.h>
#include <vwin32.h>

#include <algorithm>
#include <cstring>

namespace {

// At 512-byte sectors 64 KiB is 128 sectors, which fits the 16-bit count of the DISKIO record.
constexpr DWORD BOUNCE_BYTES = 64 * 1024; // sectors of one request, after the DISKIO record
// The sectors start this far into the block, so the record must not grow past 16 bytes.
constexpr DWORD RECORD_ROOM = 16;

// A DeviceIoControl that returns TRUE only says that VWIN32 took the request; the DOS service
// reports its own failure in the carry flag, so both are tested. Registers is input and output,
// and a caller reads the service's answer from it.
BOOL CallVwin32(DWORD Code, DIOC_REGISTERS &Registers)
{
    Registers.reg_Flags = CARRY_FLAG; // the service clears it when it succeeds
    DWORD Returned = 0;
    return DeviceIoControl(RawVolume.Volume, Code, &Registers, sizeof(Registers), &Registers, sizeof(Registers),
                           &Returned, NULL) &&
           (Registers.reg_Flags & CARRY_FLAG) == 0;
}

DWORD AddressOf(const void *Pointer)
{
    return DWORD(reinterpret_cast<DWORD_PTR>(Pointer));
}

BOOL IsFat32()
{
    return FatState == FAT_STATE_FAT32;
}

// One request of at most a bounce block of sectors; Buffer is copied in for a write, out for a read.
BOOL TransferPiece(DWORD First, DWORD Count, BYTE *Buffer, BOOL Write)
{
    DWORD Bytes = Count * RawVolume.SectorBytes;
    BYTE *Block = static_cast<BYTE *>(VirtualAlloc(NULL, RECORD_ROOM + Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (Block == NULL)
        return FALSE;
    DISKIO *Record = reinterpret_cast<DISKIO *>(Block);
    BYTE *Sectors = Block + RECORD_ROOM;
    Record->dwStartSector = First;
    Record->wSectors = WORD(Count);
    Record->dwBuffer = AddressOf(Sectors);
    if (Write)
        std::memcpy(Sectors, Buffer, Bytes);
    DIOC_REGISTERS Registers{};
    Registers.reg_EBX = AddressOf(Record);
    Registers.reg_ECX = VWIN32_DISKIO_RECORD;
    DWORD Code;
    // FAT32 volumes need the extended call, which counts drives from 1, while INT 25h and 26h
    // count from 0: drive C is 3 in EDX here but 2 in EAX below.
    if (IsFat32()) {
        Code = VWIN32_DIOC_DOS_DRIVEINFO;
        Registers.reg_EAX = VWIN32_EXT_ABS_DISK_RW;
        Registers.reg_EDX = RawVolume.DriveIndex + 1u;
        Registers.reg_ESI = Write ? VWIN32_EXT_ABS_WRITE : VWIN32_EXT_ABS_READ;
    } else {
        Code = Write ? VWIN32_DIOC_DOS_INT26 : VWIN32_DIOC_DOS_INT25;
        Registers.reg_EAX = RawVolume.DriveIndex;
    }
    BOOL Done = CallVwin32(Code, Registers);
    // A failed read leaves the caller's buffer untouched.
    if (Done && !Write)
        std::memcpy(Buffer, Sectors, Bytes);
    VirtualFree(Block, 0, MEM_RELEASE);
    return Done;
}

// Splits a request into pieces that fit the bounce block: 300 sectors of 512 bytes go as 128, 128
// and 44. It stops at the first piece that fails, so after FALSE the earlier pieces may already
// have been transferred.
BOOL TransferSectors(DWORD First, DWORD Count, BYTE *Buffer, BOOL Write)
{
    if (RawVolume.SectorBytes == 0 || Count == 0)
        return FALSE;
    DWORD PieceSectors = std::max<DWORD>(1, BOUNCE_BYTES / RawVolume.SectorBytes);
    for (DWORD Done = 0; Done < Count;) {
        DWORD Piece = std::min(PieceSectors, Count - Done);
        if (!TransferPiece(First + Done, Piece, Buffer + ULONGLONG(Done) * RawVolume.SectorBytes, Write))
            return FALSE;
        Done += Piece;
    }
    return TRUE;
}

BOOL Read9xSectors(DWORD First, DWORD Count, BYTE *Buffer)
{
    return TransferSectors(First, Count, Buffer, FALSE);
}

// TransferPiece only copies out of Buffer when Write is TRUE, so the data stays unchanged although
// the const is cast away.
BOOL Write9xSectors(DWORD First, DWORD Count, const BYTE *Buffer)
{
    return TransferSectors(First, Count, const_cast<BYTE *>(Buffer), TRUE);
}

BOOL CallGenericBlock(DWORD Minor, DWORD Ebx, DWORD Edx, DIOC_REGISTERS &Registers)
{
    // Callers pass the registers in uninitialised, so the fields not set below have to be cleared
    // here.
    Registers = {};
    Registers.reg_EAX = VWIN32_IOCTL_GENERIC_BLOCK;
    Registers.reg_ECX = Minor;
    Registers.reg_EBX = Ebx;
    Registers.reg_EDX = Edx;
    return CallVwin32(VWIN32_DIOC_DOS_IOCTL, Registers);
}

BOOL Lock9xVolume(BYTE Level, WORD Permissions)
{
    DIOC_REGISTERS Registers;
    // The level goes in the second byte of EBX and the one-based drive in the first: level 1 on
    // drive C gives 3 + 256 = 0x103.
    return CallGenericBlock(VWIN32_LOCK_LOGICAL_VOLUME, (RawVolume.DriveIndex + 1u) + 256u * Level, Permissions,
                            Registers);
}

BOOL Unlock9xVolume()
{
    DIOC_REGISTERS Registers;
    return CallGenericBlock(VWIN32_UNLOCK_LOGICAL_VOLUME, RawVolume.DriveIndex + 1u, 0, Registers);
}

// Gives -1 when the service fails, 1 when the low 16 bits of EAX come back as zero and 2 when they
// hold anything else.
int Get9xLockState()
{
    DIOC_REGISTERS Registers;
    DWORD Minor = IsFat32() ? VWIN32_GET_LOCK_FLAG_STATE32 : VWIN32_GET_LOCK_FLAG_STATE;
    if (!CallGenericBlock(Minor, RawVolume.DriveIndex + 1u, 0, Registers))
        return -1;
    return (Registers.reg_EAX & 0xFFFF) == 0 ? 1 : 2;
}

} // namespace

BOOL OpenVwin32Device()
{
    RawVolume.Volume = CreateFileA("\\\\.\\vwin32", 0, 0, NULL, 0, FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (RawVolume.Volume == INVALID_HANDLE_VALUE)
        return FALSE;
    RawVolumeOps = {Read9xSectors, Write9xSectors, Lock9xVolume, Unlock9xVolume, Get9xLockState};
    // The boot sector gives the sector size; until then a request reads the largest a FAT volume has.
    RawVolume.SectorBytes = 0;
    return FALSE;
}
