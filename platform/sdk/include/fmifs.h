// fmifs.dll, the system's formatting library, as programs load it by name: the packets its
// callback receives, the media codes and the FormatEx export's type.
#pragma once

#include "windef.h"

// What a callback packet reports; its data pointer points at the packet's own argument.
typedef enum _FMIFS_PACKET_TYPE {
    FmIfsPercentCompleted = 0, // ULONG: percent done
    FmIfsFormatReport = 1,
    FmIfsInsertDisk = 2,
    FmIfsIncompatibleFileSystem = 3,
    FmIfsFormattingDestination = 4,
    FmIfsIncompatibleMedia = 5,
    FmIfsAccessDenied = 6,
    FmIfsMediaWriteProtected = 7,
    FmIfsCantLock = 8,
    FmIfsCantQuickFormat = 9,
    FmIfsIoError = 10,
    FmIfsFinished = 11, // BOOLEAN: the format succeeded
    FmIfsBadLabel = 12,
} FMIFS_PACKET_TYPE;

typedef enum _FMIFS_MEDIA_TYPE {
    FmMediaUnknown = 0,
    FmMediaF5_160_512 = 1,
    FmMediaF5_180_512 = 2,
    FmMediaF5_320_512 = 3,
    FmMediaF5_320_1024 = 4,
    FmMediaF5_360_512 = 5,
    FmMediaF3_720_512 = 6,
    FmMediaF5_1Pt2_512 = 7,
    FmMediaF3_1Pt44_512 = 8,
    FmMediaF3_2Pt88_512 = 9,
    FmMediaF3_20Pt8_512 = 10,
    FmMediaRemovable = 11,
    FmMediaFixed = 12,
} FMIFS_MEDIA_TYPE;

// Returning FALSE asks the library to stop.
typedef BOOLEAN(WINAPI *PFMIFSCALLBACK)(FMIFS_PACKET_TYPE PacketType, ULONG PacketLength, PVOID PacketData);

// DriveRoot "E:\", FileSystemName "FAT", "FAT32" or "NTFS", ClusterSize in bytes (0: the
// library's choice). Returns when the format has ended; the last packet is FmIfsFinished.
typedef VOID(WINAPI *PFORMATEX)(PWCHAR DriveRoot, FMIFS_MEDIA_TYPE MediaType, PWCHAR FileSystemName, PWCHAR Label,
                                BOOL QuickFormat, ULONG ClusterSize, PFMIFSCALLBACK Callback);

// Chkdsk: DriveRoot "E:", FileSystemName as GetVolumeInformationW names it. Returns when the
// check has ended; the last packet is FmIfsFinished, TRUE when the volume is clean at the end.
typedef VOID(WINAPI *PFMIFS_CHKDSK)(PWCHAR DriveRoot, PWCHAR FileSystemName, BOOL CorrectErrors, BOOL Verbose,
                                    BOOL CheckOnlyIfDirty, BOOL ScanDrive, PVOID Reserved1, PVOID Reserved2,
                                    PFMIFSCALLBACK Callback);
