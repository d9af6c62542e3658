// The FAT volume's boot sector, type and allocation table, read from raw sectors. Every value taken
// from the volume is checked before it sizes a buffer or steers a walk: the sectors may be damaged.
#pragma once

#include <windef.h>

#include <afxcoll.h>

// The geometry the boot sector gives, with what follows from it.
struct FAT_GEOMETRY {
    DWORD SectorsPerCluster;
    DWORD BytesPerSector;
    DWORD FatSize;         // sectors of one FAT
    DWORD ReservedSectors; // also the first FAT sector
    DWORD FatCount;
    DWORD FirstDataSector;
    DWORD TotalSectors;
    DWORD BytesPerCluster;
    DWORD ClusterCount;
    WORD RootDirSectors; // FAT12/16: the fixed root area
    DWORD RootStart;     // FAT12/16: first root-directory sector; FAT32: root cluster
};

// The values of one FAT type.
struct FAT_TYPE_VALUES {
    DWORD (*ReadEntry)(const BYTE *Fat, DWORD FatBytes, DWORD Cluster);
    DWORD LargestValue;
    DWORD EndOfChain; // values at or above it end a chain
    DWORD BadCluster;
};

constexpr DWORD FAT12_CLUSTER_LIMIT = 4085; // fewer clusters than this is FAT12
constexpr DWORD FAT16_CLUSTER_LIMIT = 65525;

// Parses and checks a boot sector of SectorSize bytes; FALSE leaves Geometry unusable.
BOOL ParseFatBootSector(const BYTE *Sector, DWORD SectorSize, BOOL Fat32, FAT_GEOMETRY &Geometry);

// FAT_STATE_FAT12 or FAT_STATE_FAT16 for a FAT12/16 volume of ClusterCount clusters.
int FatStateOfClusterCount(DWORD ClusterCount);
const FAT_TYPE_VALUES &FatTypeValues(int State);

// TRUE when every entry of clusters 2 to ClusterCount + 1 is free, a next cluster in range, bad or an
// end of chain.
BOOL CheckFatTable(const BYTE *Fat, DWORD FatBytes, const FAT_GEOMETRY &Geometry, const FAT_TYPE_VALUES &Type);

// Collects the clusters of the chain from First. FALSE for a chain that starts or leads outside the
// clusters, loops, or ends in anything but an end-of-chain mark.
BOOL WalkClusterChain(const BYTE *Fat, DWORD FatBytes, const FAT_GEOMETRY &Geometry, const FAT_TYPE_VALUES &Type,
                      DWORD First, CDWordArray &Clusters);
