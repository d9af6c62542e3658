// Disk device controls and the records they answer with, shared by kernel and user mode.
// Records keep the layout the system gives them: the ones that hold 64-bit members are 8-aligned
// (LARGE_INTEGER itself is declared packed, so the alignment is spelled out on the first member).
#pragma once

#include "ntdef.h"
#include "devioctl.h"

#include <cstddef>

// The first three codes are written token for token as user mode's winioctl.h writes them, so that
// either header may come first.
#define IOCTL_DISK_BASE FILE_DEVICE_DISK
// CTL_CODE puts the device type at bit 16, the access at bit 14, the function at bit 2 and the
// method at bit 0. With disk type 7, function 1 and read access, the next code is 0x70000 + 0x4000
// + 4 = 0x74004.
#define IOCTL_DISK_GET_DRIVE_GEOMETRY CTL_CODE(IOCTL_DISK_BASE, 0x0000, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_DISK_GET_PARTITION_INFO CTL_CODE(IOCTL_DISK_BASE, 0x0001, METHOD_BUFFERED, FILE_READ_ACCESS)
#define IOCTL_DISK_GET_LENGTH_INFO CTL_CODE(IOCTL_DISK_BASE, 0x0017, METHOD_BUFFERED, FILE_READ_ACCESS)
// Both access bits are part of the code, so the I/O manager turns the request away unless the
// handle was opened for reading and writing.
#define IOCTL_DISK_SET_PARTITION_INFO \
    CTL_CODE(IOCTL_DISK_BASE, 0x0002, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS)
#define IOCTL_DISK_GET_DRIVE_LAYOUT CTL_CODE(IOCTL_DISK_BASE, 0x0003, METHOD_BUFFERED, FILE_READ_ACCESS)
#define IOCTL_DISK_VERIFY CTL_CODE(IOCTL_DISK_BASE, 0x0005, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_DISK_IS_WRITABLE CTL_CODE(IOCTL_DISK_BASE, 0x0009, METHOD_BUFFERED, FILE_ANY_ACCESS)
// The EX queries ask for no access right, unlike their older counterparts above, so a handle
// opened without read access can still send them.
#define IOCTL_DISK_GET_PARTITION_INFO_EX CTL_CODE(IOCTL_DISK_BASE, 0x0012, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_DISK_GET_DRIVE_LAYOUT_EX CTL_CODE(IOCTL_DISK_BASE, 0x0014, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_DISK_GET_DRIVE_GEOMETRY_EX CTL_CODE(IOCTL_DISK_BASE, 0x0028, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_DISK_UPDATE_PROPERTIES CTL_CODE(IOCTL_DISK_BASE, 0x0050, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_DISK_CHECK_VERIFY CTL_CODE(IOCTL_DISK_BASE, 0x0200, METHOD_BUFFERED, FILE_READ_ACCESS)
#define IOCTL_DISK_MEDIA_REMOVAL CTL_CODE(IOCTL_DISK_BASE, 0x0201, METHOD_BUFFERED, FILE_READ_ACCESS)
#define IOCTL_DISK_EJECT_MEDIA CTL_CODE(IOCTL_DISK_BASE, 0x0202, METHOD_BUFFERED, FILE_READ_ACCESS)
#define IOCTL_DISK_GET_MEDIA_TYPES CTL_CODE(IOCTL_DISK_BASE, 0x0300, METHOD_BUFFERED, FILE_ANY_ACCESS)

// Partition type bytes of the MBR.
#define PARTITION_ENTRY_UNUSED 0x00
#define PARTITION_FAT_12 0x01
#define PARTITION_XENIX_1 0x02
#define PARTITION_XENIX_2 0x03
#define PARTITION_FAT_16 0x04
#define PARTITION_EXTENDED 0x05
#define PARTITION_HUGE 0x06
#define PARTITION_IFS 0x07
#define PARTITION_OS2BOOTMGR 0x0A
#define PARTITION_FAT32 0x0B
#define PARTITION_FAT32_XINT13 0x0C
#define PARTITION_XINT13 0x0E
#define PARTITION_XINT13_EXTENDED 0x0F
#define PARTITION_PREP 0x41
#define PARTITION_LDM 0x42
#define PARTITION_UNIX 0x63

// The argument is evaluated up to twice, so pass a plain value without side effects.
#define IsContainerPartition(PartitionType) \
    ((PartitionType) == PARTITION_EXTENDED || (PartitionType) == PARTITION_XINT13_EXTENDED)

// The types a Windows file system of this machine's era mounts; the rest get no drive letter.
#define IsRecognizedPartition(PartitionType)                                                 \
    ((PartitionType) == PARTITION_FAT_12 || (PartitionType) == PARTITION_FAT_16 ||          \
     (PartitionType) == PARTITION_HUGE || (PartitionType) == PARTITION_IFS ||               \
     (PartitionType) == PARTITION_FAT32 || (PartitionType) == PARTITION_FAT32_XINT13 ||     \
     (PartitionType) == PARTITION_XINT13)

// These numbers are not those of FMIFS_MEDIA_TYPE: a 1.44 MB floppy is 2 here and 8 there. Only
// some values agree, such as 11 for removable and 12 for fixed media, so convert by name and not
// by cast.
typedef enum _MEDIA_TYPE {
    Unknown = 0,
    F5_1Pt2_512 = 1,
    F3_1Pt44_512 = 2,
    F3_2Pt88_512 = 3,
    F3_20Pt8_512 = 4,
    F3_720_512 = 5,
    F5_360_512 = 6,
    F5_320_512 = 7,
    F5_320_1024 = 8,
    F5_180_512 = 9,
    F5_160_512 = 10,
    RemovableMedia = 11,
    FixedMedia = 12,
    F3_120M_512 = 13,
    F3_640_512 = 14,
    F5_640_512 = 15,
    F5_720_512 = 16,
    F3_1Pt2_512 = 17,
    F3_1Pt23_1024 = 18,
    F5_1Pt23_1024 = 19,
    F3_128Mb_512 = 20,
    F3_230Mb_512 = 21,
    F8_256_128 = 22,
} MEDIA_TYPE, *PMEDIA_TYPE;
// The enum sits inside DISK_GEOMETRY, where the next member must start at offset 12; another width
// would shift the rest of the record.
static_assert(sizeof(MEDIA_TYPE) == 4);

// Tells which half of the union in PARTITION_INFORMATION_EX holds data: Mbr for 0, Gpt for 1. A
// raw disk has no partition table, so neither half describes it.
typedef enum _PARTITION_STYLE {
    PARTITION_STYLE_MBR = 0,
    PARTITION_STYLE_GPT = 1,
    PARTITION_STYLE_RAW = 2,
} PARTITION_STYLE;
static_assert(sizeof(PARTITION_STYLE) == 4);

#ifndef GUID_DEFINED
#define GUID_DEFINED
// The same definition as in guiddef.h under the same guard, so either header can come first and
// the other then skips its copy.
typedef struct _GUID {
    ULONG Data1;
    USHORT Data2;
    USHORT Data3;
    UCHAR Data4[8];
} GUID;
#endif
static_assert(sizeof(GUID) == 16);

typedef struct _DISK_GEOMETRY {
    // The alignment on the first member raises that of the whole record to 8, which keeps it
    // aligned inside larger records and arrays.
    alignas(8) LARGE_INTEGER Cylinders;
    MEDIA_TYPE MediaType;
    ULONG TracksPerCylinder;
    ULONG SectorsPerTrack;
    ULONG BytesPerSector;
} DISK_GEOMETRY, *PDISK_GEOMETRY;
static_assert(sizeof(DISK_GEOMETRY) == 24);
static_assert(offsetof(DISK_GEOMETRY, MediaType) == 8);
static_assert(offsetof(DISK_GEOMETRY, BytesPerSector) == 20);

// The geometry, the disk's size in bytes, and (not answered here) partition and detection data.
typedef struct _DISK_GEOMETRY_EX {
    DISK_GEOMETRY Geometry;
    // Needs no alignment of its own, because the 24 bytes of geometry before it end on an 8-byte
    // boundary.
    LARGE_INTEGER DiskSize;
    UCHAR Data[1];
} DISK_GEOMETRY_EX, *PDISK_GEOMETRY_EX;
static_assert(offsetof(DISK_GEOMETRY_EX, DiskSize) == 24);
static_assert(offsetof(DISK_GEOMETRY_EX, Data) == 32);
// One data byte at offset 32 is rounded up to 40. A buffer that needs just geometry and size is
// measured by offsetof(Data), 32, and not by sizeof.
static_assert(sizeof(DISK_GEOMETRY_EX) == 40);

typedef struct _PARTITION_INFORMATION {
    alignas(8) LARGE_INTEGER StartingOffset;
    LARGE_INTEGER PartitionLength;
    ULONG HiddenSectors;
    ULONG PartitionNumber;
    UCHAR PartitionType;
    BOOLEAN BootIndicator;
    BOOLEAN RecognizedPartition;
    BOOLEAN RewritePartition;
} PARTITION_INFORMATION, *PPARTITION_INFORMATION;
// The members end at byte 28 and the 8-byte alignment adds four, so entries in a layout array are
// 32 bytes apart.
static_assert(sizeof(PARTITION_INFORMATION) == 32);
static_assert(offsetof(PARTITION_INFORMATION, HiddenSectors) == 16);
static_assert(offsetof(PARTITION_INFORMATION, PartitionNumber) == 20);
static_assert(offsetof(PARTITION_INFORMATION, PartitionType) == 24);
static_assert(offsetof(PARTITION_INFORMATION, RewritePartition) == 27);

typedef struct _DRIVE_LAYOUT_INFORMATION {
    ULONG PartitionCount;
    ULONG Signature;
    // First of PartitionCount entries, which run on past the declared end. A layout of n entries
    // takes 8 + 32 * n bytes: 40 for one and 136 for four.
    PARTITION_INFORMATION PartitionEntry[1];
} DRIVE_LAYOUT_INFORMATION, *PDRIVE_LAYOUT_INFORMATION;
static_assert(offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry) == 8);
static_assert(sizeof(DRIVE_LAYOUT_INFORMATION) == 40);

typedef struct _PARTITION_INFORMATION_MBR {
    UCHAR PartitionType;
    BOOLEAN BootIndicator;
    BOOLEAN RecognizedPartition;
    ULONG HiddenSectors;
} PARTITION_INFORMATION_MBR, *PPARTITION_INFORMATION_MBR;
static_assert(sizeof(PARTITION_INFORMATION_MBR) == 8);

typedef struct _PARTITION_INFORMATION_GPT {
    GUID PartitionType;
    GUID PartitionId;
    // Already falls at offset 32; the explicit alignment matters on ABIs that align 64-bit
    // integers to 4, where the record could otherwise land on a 4-byte boundary.
    alignas(8) ULONG64 Attributes;
    // A name may fill all 36 units and leave no terminator, so bound reads by the array size.
    WCHAR Name[36];
} PARTITION_INFORMATION_GPT, *PPARTITION_INFORMATION_GPT;
static_assert(sizeof(PARTITION_INFORMATION_GPT) == 112);

typedef struct _PARTITION_INFORMATION_EX {
    PARTITION_STYLE PartitionStyle;
    // PartitionStyle takes four bytes; the alignment adds four more of padding so that the offset
    // starts at 8.
    alignas(8) LARGE_INTEGER StartingOffset;
    LARGE_INTEGER PartitionLength;
    ULONG PartitionNumber;
    BOOLEAN RewritePartition;
    // The union is as large as its GPT half, so an entry takes 32 + 112 = 144 bytes for an MBR
    // partition too. Read PartitionStyle before touching either half.
    union {
        PARTITION_INFORMATION_MBR Mbr;
        PARTITION_INFORMATION_GPT Gpt;
    };
} PARTITION_INFORMATION_EX, *PPARTITION_INFORMATION_EX;
static_assert(offsetof(PARTITION_INFORMATION_EX, StartingOffset) == 8);
static_assert(offsetof(PARTITION_INFORMATION_EX, PartitionNumber) == 24);
static_assert(offsetof(PARTITION_INFORMATION_EX, RewritePartition) == 28);
static_assert(offsetof(PARTITION_INFORMATION_EX, Mbr) == 32);
static_assert(sizeof(PARTITION_INFORMATION_EX) == 144);

typedef struct _GET_LENGTH_INFORMATION {
    alignas(8) LARGE_INTEGER Length;
} GET_LENGTH_INFORMATION, *PGET_LENGTH_INFORMATION;
static_assert(sizeof(GET_LENGTH_INFORMATION) == 8);
