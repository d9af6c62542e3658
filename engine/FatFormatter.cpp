/*
 * Writes a complete FAT file system from a given sector of the target on. FormatFAT selects the
 * layout, seeks once and then writes strictly in sequence: boot sector, the reserved sectors of
 * FAT32, both FATs, the root directory and finally the data area. One DATA_AREA_FILL carries the
 * buffer and the sector number through all these steps, so each must write exactly the count the
 * layout gives it, or everything behind it is displaced. Failed writes are reported where they
 * occur, and callers just pass the FALSE on.
 */
#include "engine/FatFormatter.h"
#include "engine/CreationMessages.h"
#include "engine/DataAreaFill.h"

#include "crypto/ProgramWriter.h"

#include <windows.h>

#include <cstring>
#include <vector>

#define SECTOR_BYTES 512
#define FAT32_RESERVED_SECTORS 32
#define FAT32_BACKUP_BOOT_SECTOR 6
#define STRUCTURES_DONE_POSITION 3

// Write failures of the formatter are always shown: the user must learn that the volume is not
// usable even where the caller reports the outcome itself.
static BOOL FailedWrite(uint32_t Number)
{
    ShowCreationMessage(TRUE, IDS_DEVICE_WRITE_FAILED, "FormatFAT", static_cast<int>(Number));
    return FALSE;
}

// Gives the position relative to the start of the file system, for the failure message.
static uint32_t SectorsReached(const DATA_AREA_FILL *Fill, uint64_t FirstSector)
{
    return static_cast<uint32_t>(Fill->SectorNumber - FirstSector);
}

static BOOL WriteZeroSectors(DATA_AREA_FILL *Fill, uint64_t Count, BOOL BootSignature)
{
    uint8_t Sector[SECTOR_BYTES] = {};
    if (BootSignature) {
        Sector[510] = 0x55;
        Sector[511] = 0xAA;
    }
    for (uint64_t i = 0; i < Count; i++)
        if (!WriteCreationSector(Fill, Sector))
            return FALSE;
    return TRUE;
}

// FSInfo, the signed spare sectors, and the backup copies of boot sector and FSInfo at 6 and 7.
static BOOL WriteFat32Reserved(DATA_AREA_FILL *Fill, const uint8_t *Boot, uint64_t FirstSector)
{
    uint8_t FsInfo[SECTOR_BYTES];
    BuildFsInfoSector(FsInfo);
    if (!WriteCreationSector(Fill, FsInfo))
        return FailedWrite(2);
    // Completes the 32 reserved sectors: 0 and 1 are already written, then come 2 to 5, the copies
    // at 6 and 7, and 32 - 6 - 2 = 24 more, 8 to 31.
    BOOL Ok = WriteZeroSectors(Fill, 4, TRUE) && WriteCreationSector(Fill, Boot) &&
              WriteCreationSector(Fill, FsInfo) &&
              WriteZeroSectors(Fill, FAT32_RESERVED_SECTORS - FAT32_BACKUP_BOOT_SECTOR - 2, TRUE);
    return Ok ? TRUE : FailedWrite(SectorsReached(Fill, FirstSector));
}

static void BuildFirstFatSector(uint8_t *Sector, int Type)
{
    static const uint8_t Fat12[] = {0xF8, 0xFF, 0xFF};
    static const uint8_t Fat16[] = {0xF8, 0xFF, 0xFF, 0xFF};
    // One entry more than the other types: the boot sector puts the root directory in cluster 2,
    // which must be marked as used.
    static const uint8_t Fat32[] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    memset(Sector, 0, SECTOR_BYTES);
    if (Type == FAT_TYPE_FAT12)
        memcpy(Sector, Fat12, sizeof(Fat12));
    else if (Type == FAT_TYPE_FAT16)
        memcpy(Sector, Fat16, sizeof(Fat16));
    else
        memcpy(Sector, Fat32, sizeof(Fat32));
}

static BOOL WriteFatsAndRoot(DATA_AREA_FILL *Fill, const FAT_LAYOUT *Layout, uint64_t FirstSector)
{
    uint8_t First[SECTOR_BYTES];
    BuildFirstFatSector(First, Layout->Type);
    // Two identical copies, matching the FAT count in the boot sector. The first sector is written
    // separately, so FatSectors - 1 zero sectors follow; FatSectors is at least 1.
    for (int Copy = 0; Copy < 2; Copy++)
        if (!WriteCreationSector(Fill, First) || !WriteZeroSectors(Fill, Layout->FatSectors - 1, FALSE))
            return FailedWrite(SectorsReached(Fill, FirstSector));
    // For FAT32 this clears one cluster, for the other types the fixed 32 sectors.
    if (!WriteZeroSectors(Fill, Layout->RootDirectorySectors, FALSE))
        return FailedWrite(SectorsReached(Fill, FirstSector));
    return TRUE;
}

static BOOL WriteStructures(DATA_AREA_FILL *Fill, const FAT_LAYOUT *Layout, uint64_t FirstSector)
{
    uint8_t Boot[SECTOR_BYTES];
    // The result needs no check: FormatFAT already got a layout for this same count of sectors.
    BuildBootSector(Boot, Layout->TotalSectors, FAT_VOLUME_LABEL);
    if (!WriteCreationSector(Fill, Boot))
        return FailedWrite(1);
    if (Layout->Type == FAT_TYPE_FAT32 && !WriteFat32Reserved(Fill, Boot, FirstSector))
        return FALSE;
    if (!WriteFatsAndRoot(Fill, Layout, FirstSector))
        return FALSE;
    // Writes out what is still buffered, so that the structures are on the target before progress
    // is posted and the data area starts with an empty buffer.
    if (Fill->FillCount > 0) {
        if (!WriteCreationBytes(Fill->Target, Fill->WriteBuffer, Fill->FillCount))
            return FailedWrite(SectorsReached(Fill, FirstSector));
        Fill->FillCount = 0;
    }
    return TRUE;
}

BOOL FormatFAT(HANDLE Target, uint64_t FirstSector, uint64_t DataBytes, int FillMode, PCRYPTO_CONTEXT Context)
{
    FAT_LAYOUT Layout;
    // A remainder of less than one sector is left out.
    if (!SelectFatLayout(DataBytes / SECTOR_BYTES, &Layout))
        return FALSE;
    LARGE_INTEGER Offset;
    Offset.QuadPart = static_cast<LONGLONG>(FirstSector * SECTOR_BYTES);
    if (!SetFilePointerEx(Target, Offset, nullptr, FILE_BEGIN))
        return FALSE;

    std::vector<uint8_t> WriteBuffer(SECTOR_WRITE_BUFFER_SIZE);
    DATA_AREA_FILL Fill{Target, Context, WriteBuffer.data(), 0, FirstSector, 0, FillMode, STRUCTURES_DONE_POSITION, 0};
    if (!WriteStructures(&Fill, &Layout, FirstSector))
        return FALSE;
    PostCreationMessage(WM_VOLCREATE_PROGRESS, STRUCTURES_DONE_POSITION);

    // The data area's size was passed as 0 above, since only the structures were to be written
    // then.
    Fill.SectorCount = Layout.DataSectors;
    Fill.Position = STRUCTURES_DONE_POSITION + 1;
    const uint64_t DataStart = Fill.SectorNumber;
    const int Outcome = FillDataArea(&Fill);
    // The number shown counts from the start of the file system: the structures' sectors plus the
    // data sectors done.
    if (Outcome == FILL_SECTOR_WRITE_FAILED || Outcome == FILL_LAST_WRITE_FAILED)
        return FailedWrite(static_cast<uint32_t>(DataStart - FirstSector + Fill.SectorsDone));
    if (Outcome != FILL_DONE)
        return FALSE;
    PostFillFinished(&Fill);
    return TRUE;
}
