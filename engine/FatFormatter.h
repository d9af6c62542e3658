// The program's own FAT formatter: FAT12, FAT16 or FAT32 written through the encrypting sector
// writer onto a volume being created, before the driver has seen it.
#pragma once

#include "crypto/CryptoContext.h"

#include <windef.h>

#include <cstdint>

#define FAT_TYPE_FAT12 2
#define FAT_TYPE_FAT16 3
#define FAT_TYPE_FAT32 4

#define FAT_VOLUME_LABEL "ZELK VOL"

// The type of the file system BuildBootSector built last; FormatFAT writes by it.
extern int FatType;

// Where everything of one FAT file system lies, in sectors of the file system.
struct FAT_LAYOUT {
    int Type;
    uint32_t SectorsPerCluster;
    uint32_t ReservedSectors;
    uint32_t FatSectors;
    uint32_t RootDirectorySectors;
    uint64_t TotalSectors;
    uint64_t DataSectors; // behind the root directory
    uint64_t ClusterCount;
};

uint32_t SelectClusterSize(uint64_t TotalSectors);

// The type and FAT size for TotalSectors in clusters of SectorsPerCluster: the estimate first,
// then the FAT grown until every cluster has an entry. FALSE when no type agrees with the
// count of clusters these sectors give.
BOOL ComputeFatGeometry(uint64_t TotalSectors, uint32_t SectorsPerCluster, int *Type, uint32_t *FatSectors);

// The cluster size of the size table where it admits a consistent type, else the nearest one that
// does. FALSE when the sectors hold no usable FAT file system.
BOOL SelectFatLayout(uint64_t TotalSectors, FAT_LAYOUT *Layout);

// Fills the 512-byte boot sector and sets FatType; FALSE (and nothing built) for sizes
// SelectFatLayout refuses.
BOOL BuildBootSector(uint8_t *Sector, uint64_t TotalSectors, const char *Label);
void BuildFsInfoSector(uint8_t *Sector);

// Writes the file system over DataBytes from FirstSector on; the data area by FillMode
// (-1 nothing, 0 plain zeros, 1 encrypted random data).
BOOL FormatFAT(HANDLE Target, uint64_t FirstSector, uint64_t DataBytes, int FillMode, PCRYPTO_CONTEXT Context);
