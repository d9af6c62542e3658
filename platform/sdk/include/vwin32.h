// The Windows 9x VWIN32 device, opened as "\\.\VWIN32": DOS services reached through
// DeviceIoControl. Every request passes one register block as both input and output; the carry
// flag, set by the caller before the call, comes back clear when the service succeeded.
//
// Addresses in the register block and in the disk-I/O record are 32 bits wide, as in a Windows 9x
// process. Here they name memory from VirtualAlloc, which maps below 4 GiB; the device refuses
// (carry set) an address that lies outside such a block.
#pragma once

#include "windef.h"

#include <cstddef>

// Request codes.
#define VWIN32_DIOC_DOS_IOCTL 1     // INT 21h 44xxh: IOCTL, the 440Dh lock calls among them
#define VWIN32_DIOC_DOS_INT25 2     // INT 25h: absolute disk read, FAT12/16
#define VWIN32_DIOC_DOS_INT26 3     // INT 26h: absolute disk write, FAT12/16
#define VWIN32_DIOC_DOS_DRIVEINFO 6 // INT 21h 73xxh: the FAT32 drive services, 7305h among them

// The flags register's carry bit.
#define CARRY_FLAG 0x0001

// INT 21h 440Dh (generic IOCTL for block devices) with CH 08h, the disk category: the minor code
// in CL, the FAT32 form of a call with CH 48h.
#define VWIN32_IOCTL_GENERIC_BLOCK 0x440D
#define VWIN32_LOCK_LOGICAL_VOLUME 0x084A   // BL drive (1 = A:), BH lock level, DX permissions
#define VWIN32_UNLOCK_LOGICAL_VOLUME 0x086A // BL drive
#define VWIN32_GET_LOCK_FLAG_STATE 0x086C   // BL drive; AX 0 when nobody wrote the locked volume
#define VWIN32_GET_LOCK_FLAG_STATE32 0x486C // the same for a FAT32 drive

// INT 21h 7305h (extended absolute disk read/write): DL drive (1 = A:), SI 0 to read, 6001h to
// write normal file data.
#define VWIN32_EXT_ABS_DISK_RW 0x7305
#define VWIN32_EXT_ABS_READ 0x0000
#define VWIN32_EXT_ABS_WRITE 0x6001

// INT 25h/26h and 7305h take ECX 0FFFFh: the disk-I/O record that EBX points at says what to move.
#define VWIN32_DISKIO_RECORD 0xFFFF

typedef struct _DIOC_REGISTERS {
    DWORD reg_EBX;
    DWORD reg_EDX;
    DWORD reg_ECX;
    DWORD reg_EAX;
    DWORD reg_EDI;
    DWORD reg_ESI;
    DWORD reg_Flags;
} DIOC_REGISTERS, *PDIOC_REGISTERS;
static_assert(sizeof(DIOC_REGISTERS) == 28);
static_assert(offsetof(DIOC_REGISTERS, reg_EBX) == 0);
static_assert(offsetof(DIOC_REGISTERS, reg_EDX) == 4);
static_assert(offsetof(DIOC_REGISTERS, reg_ECX) == 8);
static_assert(offsetof(DIOC_REGISTERS, reg_EAX) == 12);
static_assert(offsetof(DIOC_REGISTERS, reg_EDI) == 16);
static_assert(offsetof(DIOC_REGISTERS, reg_ESI) == 20);
static_assert(offsetof(DIOC_REGISTERS, reg_Flags) == 24);

#pragma pack(push, 1)
typedef struct _DISKIO {
    DWORD dwStartSector; // the first logical sector of the volume
    WORD wSectors;
    DWORD dwBuffer; // the 32-bit address of the sectors' buffer
} DISKIO, *PDISKIO;
#pragma pack(pop)
static_assert(sizeof(DISKIO) == 10);
static_assert(offsetof(DISKIO, dwStartSector) == 0);
static_assert(offsetof(DISKIO, wSectors) == 4);
static_assert(offsetof(DISKIO, dwBuffer) == 6);
