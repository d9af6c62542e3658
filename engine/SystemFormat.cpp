/*
 * Formats drives through the FormatEx export of the system's formatting library, loaded anew for
 * each format. The two entry points check the drive number, choose file system, media and cluster
 * size, and pass them to one shared runner. The outcome comes back only through the callback,
 * which stores it in the global FormatExResult. The runner clears that global before the call and
 * returns it afterwards, so two formats must not overlap.
 */
#include "engine/SystemFormat.h"
#include "engine/DriverClient.h"
#include "engine/Globals.h"

#include <windows.h>

#define FMIFS_LIBRARY "fmifs.dll"
#define FAT32_ABOVE_MIB 512
#define BYTES_PER_MIB 1048576ULL
#define SECTOR_BYTES 512

BOOLEAN WINAPI FormatExCallback(FMIFS_PACKET_TYPE PacketType, ULONG, PVOID PacketData)
{
    // Only the finishing packet carries the success flag; without one the result stays 0, which
    // reads as a failure.
    if (PacketType == FmIfsFinished && PacketData != nullptr)
        FormatExResult = *static_cast<const BOOLEAN *>(PacketData);
    return 1;
}

// The library for this one call; FormatExResult tells how the format ended.
static BOOL RunFormatEx(int Drive, FMIFS_MEDIA_TYPE Media, const WCHAR *FileSystem, BOOL Quick, ULONG ClusterBytes)
{
    WCHAR Root[4] = {static_cast<WCHAR>(u'A' + Drive), u':', u'\\', 0};
    WCHAR Name[8] = {};
    // Stops after seven characters, so the zeroed array keeps its terminator.
    for (int i = 0; FileSystem[i] != 0 && i < 7; i++)
        Name[i] = FileSystem[i];
    WCHAR Label[1] = {0};

    HMODULE Library = LoadLibraryA(FMIFS_LIBRARY);
    if (Library == nullptr)
        return FALSE;
    // Through the generic function type: the export's own type is the library's contract.
    FARPROC Export = GetProcAddress(GetModuleHandleA(FMIFS_LIBRARY), "FormatEx");
    PFORMATEX FormatEx = reinterpret_cast<PFORMATEX>(reinterpret_cast<void (*)()>(Export));
    if (Export == nullptr) {
        FreeLibrary(Library);
        return FALSE;
    }
    FormatExResult = 0;
    FormatEx(Root, Media, Name, Label, Quick, ClusterBytes, FormatExCallback);
    FreeLibrary(Library);
    return FormatExResult;
}

BOOL FormatNTFS(int Drive, ULONG SectorsPerCluster)
{
    // The system drive and the floppy letters are never formatted from here.
    if (Drive < 3 || Drive > 25)
        return FALSE;
    // Sectors become bytes: 8 gives 4096, while 0 stays 0 and leaves the cluster size to the
    // library.
    return RunFormatEx(Drive, FmMediaFixed, u"NTFS", TRUE, SectorsPerCluster * SECTOR_BYTES);
}

BOOL FormatDriveFmifs(CDriverClient *Client, int Drive)
{
    if (Drive < 0 || Drive > 25)
        return FALSE;
    char Root[4] = {static_cast<char>('A' + Drive), ':', '\\', 0};
    FMIFS_MEDIA_TYPE Media = GetDriveTypeA(Root) == DRIVE_FIXED ? FmMediaFixed : FmMediaF3_1Pt44_512;
    // The division rounds down, so a drive of 512.9 MiB counts as 512 and still gets FAT; FAT32
    // starts at 513.
    const ULONGLONG MiB = Client->GetDriveSize(Root) / BYTES_PER_MIB;
    return RunFormatEx(Drive, Media, MiB > FAT32_ABOVE_MIB ? u"FAT32" : u"FAT", FALSE, 0);
}
