/*
 * Builds the boot sector and the FSInfo sector of a FAT file system in the caller's 512-byte
 * buffers, without writing to a device. BuildBootSector gets its figures from SelectFatLayout,
 * clears the buffer, fills the fields shared by the three types and then adds the part that
 * depends on the type. FatType is set last, so a refused size leaves it as it was.
 */
#include "engine/FatFormatter.h"

#include <cstring>
#include <ctime>

int FatType = 0;

// Stores the low 16 bits, low byte first, whatever the processor's byte order; higher bits are
// dropped.
static void PutWord(uint8_t *At, uint32_t Value)
{
    At[0] = static_cast<uint8_t>(Value);
    At[1] = static_cast<uint8_t>(Value >> 8);
}

static void PutLong(uint8_t *At, uint32_t Value)
{
    PutWord(At, Value & 0xFFFF);
    PutWord(At + 2, Value >> 16);
}

// Pads with blanks and adds no terminator: "ZELK VOL" in a width of 11 ends in three blanks.
static void PutText(uint8_t *At, const char *Text, size_t Width)
{
    memset(At, ' ', Width);
    memcpy(At, Text, strnlen(Text, Width));
}

static void BuildCommonPart(uint8_t *Sector, const FAT_LAYOUT *Layout)
{
    static const uint8_t Jump[3] = {0xEB, 0x3C, 0x90};
    memcpy(Sector, Jump, sizeof(Jump));
    memcpy(Sector + 3, "MSWIN4.1", 8);
    PutWord(Sector + 11, 512);
    Sector[13] = static_cast<uint8_t>(Layout->SectorsPerCluster);
    PutWord(Sector + 14, Layout->ReservedSectors);
    Sector[16] = 2;
    const BOOL Fat32 = Layout->Type == FAT_TYPE_FAT32;
    PutWord(Sector + 17, Fat32 ? 0 : 512);
    // The sector count goes into exactly one of two fields, the other being 0: 65535 sectors on
    // FAT16 fit the word at 19, 65536 need the long at 32.
    const BOOL ShortTotal = !Fat32 && Layout->TotalSectors < 65536;
    PutWord(Sector + 19, ShortTotal ? static_cast<uint32_t>(Layout->TotalSectors) : 0);
    Sector[21] = 0xF8;
    PutWord(Sector + 22, Fat32 ? 0 : Layout->FatSectors);
    PutWord(Sector + 24, 1);
    PutWord(Sector + 26, 1);
    PutLong(Sector + 28, 0);
    PutLong(Sector + 32, ShortTotal ? 0 : static_cast<uint32_t>(Layout->TotalSectors));
    Sector[510] = 0x55;
    Sector[511] = 0xAA;
}

// The drive number, signature, volume id, label and type text, at 36 for FAT12/16, at 64 for FAT32.
static void BuildExtendedPart(uint8_t *At, const char *Label, const char *TypeText)
{
    At[0] = 0x80;
    At[1] = 0;
    At[2] = 0x29;
    // The volume id is the current time in seconds, so two builds of the same volume differ here.
    PutLong(At + 3, static_cast<uint32_t>(time(nullptr)));
    PutText(At + 7, Label, 11);
    memcpy(At + 18, TypeText, 8);
}

static void BuildFat32Part(uint8_t *Sector, const FAT_LAYOUT *Layout, const char *Label)
{
    PutLong(Sector + 36, Layout->FatSectors);
    // These fields must agree with the formatter, which writes FSInfo to sector 1 and the backup
    // boot sector to sector 6.
    PutWord(Sector + 40, 1);
    PutWord(Sector + 42, 0);
    PutLong(Sector + 44, 2);
    PutWord(Sector + 48, 1);
    PutWord(Sector + 50, 6);
    BuildExtendedPart(Sector + 64, Label, "FAT32   ");
}

BOOL BuildBootSector(uint8_t *Sector, uint64_t TotalSectors, const char *Label)
{
    FAT_LAYOUT Layout;
    if (!SelectFatLayout(TotalSectors, &Layout))
        return FALSE;
    memset(Sector, 0, 512);
    BuildCommonPart(Sector, &Layout);
    if (Layout.Type == FAT_TYPE_FAT32)
        BuildFat32Part(Sector, &Layout, Label);
    else
        BuildExtendedPart(Sector + 36, Label, Layout.Type == FAT_TYPE_FAT12 ? "FAT12   " : "FAT16   ");
    FatType = Layout.Type;
    return TRUE;
}

void BuildFsInfoSector(uint8_t *Sector)
{
    static const uint8_t Lead[4] = {0x52, 0x52, 0x61, 0x41};
    static const uint8_t Structure[4] = {0x72, 0x72, 0x41, 0x61};
    static const uint8_t Trail[4] = {0x00, 0x00, 0x55, 0xAA};
    memset(Sector, 0, 512);
    memcpy(Sector, Lead, 4);
    memcpy(Sector + 484, Structure, 4);
    // All ones mean that the free cluster count and the next free cluster are unknown.
    PutLong(Sector + 488, 0xFFFFFFFF);
    PutLong(Sector + 492, 0xFFFFFFFF);
    memcpy(Sector + 508, Trail, 4);
}
