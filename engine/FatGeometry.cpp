/*
 * Decides type, cluster size and FAT size for a given count of sectors, by arithmetic alone.
 * SelectFatLayout starts from the size table and offers cluster sizes to ComputeFatGeometry, which
 * estimates a FAT size for each type and lets FitFat correct it and check the type. A type is
 * accepted only when the final cluster count lies in that type's own range, because readers of FAT
 * derive the type from this count. The formatter and the boot sector builder both rely on getting
 * the same layout for the same count.
 */
#include "engine/FatFormatter.h"

#define SECTOR_BYTES 512
#define ROOT_DIRECTORY_BYTES 16384
#define ROOT_DIRECTORY_SECTORS (ROOT_DIRECTORY_BYTES / SECTOR_BYTES)
#define FAT12_ESTIMATE_LIMIT 4087
#define FAT16_ESTIMATE_LIMIT 66038
#define FAT12_CLUSTER_LIMIT 4085
#define FAT16_CLUSTER_LIMIT 65525
#define FAT32_CLUSTER_LIMIT 0x0FFFFFF5
#define FAT_SECTOR_LIMIT 0x100000000ULL
#define MAX_SECTORS_PER_CLUSTER 128

// Limits are exclusive: 100 MiB is below 128 and gives 4 sectors, while exactly 8192 MiB falls
// through to the next row and gives 16.
uint32_t SelectClusterSize(uint64_t TotalSectors)
{
    static const struct {
        uint64_t BelowMiB;
        uint32_t SectorsPerCluster;
    } Table[] = {{32, 1}, {64, 2}, {128, 4}, {8192, 8}, {16384, 16}, {65536, 32}, {262144, 64}};
    const uint64_t Bytes = TotalSectors * SECTOR_BYTES;
    for (const auto &Row : Table)
        if (Bytes < Row.BelowMiB * 1024 * 1024)
            return Row.SectorsPerCluster;
    return MAX_SECTORS_PER_CLUSTER;
}

static uint32_t ReservedSectorsOf(int Type)
{
    return Type == FAT_TYPE_FAT32 ? 32 : 1;
}

// FAT32 keeps its root directory in an ordinary cluster, so its size follows the cluster size.
static uint32_t RootSectorsOf(int Type, uint32_t SectorsPerCluster)
{
    return Type == FAT_TYPE_FAT32 ? SectorsPerCluster : ROOT_DIRECTORY_SECTORS;
}

// Entries take 12, 16 or 32 bits, so one sector holds 341, 256 or 128 of them; a partial FAT12
// entry is not counted.
static uint64_t EntriesPerFat(int Type, uint32_t FatSectors)
{
    const uint64_t Bytes = static_cast<uint64_t>(FatSectors) * SECTOR_BYTES;
    switch (Type) {
    case FAT_TYPE_FAT12:
        return Bytes * 2 / 3;
    case FAT_TYPE_FAT16:
        return Bytes / 2;
    default:
        return Bytes / 4;
    }
}

// Clusters behind the FATs; FAT32's root directory is its first cluster, so it counts.
static uint64_t ClustersOf(uint64_t TotalSectors, int Type, uint32_t SectorsPerCluster, uint32_t FatSectors)
{
    const uint64_t Fixed = ReservedSectorsOf(Type) + 2ULL * FatSectors +
                           (Type == FAT_TYPE_FAT32 ? 0 : ROOT_DIRECTORY_SECTORS);
    // Tested before the subtraction, which would wrap around in unsigned arithmetic.
    if (TotalSectors <= Fixed)
        return 0;
    return (TotalSectors - Fixed) / SectorsPerCluster;
}

// The ranges join without a gap: 4084 clusters are FAT12, 4085 are FAT16, 65524 are still FAT16
// and 65525 are FAT32.
static BOOL CountFitsType(int Type, uint64_t Clusters)
{
    switch (Type) {
    case FAT_TYPE_FAT12:
        return Clusters >= 1 && Clusters < FAT12_CLUSTER_LIMIT;
    case FAT_TYPE_FAT16:
        return Clusters >= FAT12_CLUSTER_LIMIT && Clusters < FAT16_CLUSTER_LIMIT;
    default:
        return Clusters >= FAT16_CLUSTER_LIMIT && Clusters < FAT32_CLUSTER_LIMIT;
    }
}

// The estimate by the formulas the program has always used: FAT12 first, FAT16 when the
// estimate outgrows it, FAT32 when FAT16's does.
static int EstimateFat(uint64_t TotalSectors, uint32_t SectorsPerCluster, uint32_t EstimateOf[5])
{
    const uint64_t ClusterBytes = static_cast<uint64_t>(SectorsPerCluster) * SECTOR_BYTES;
    const uint64_t Available = TotalSectors > 34 ? TotalSectors - 34 : 0;
    // Each cluster costs its own bytes plus an entry in both FATs: two 12-bit entries make 3
    // bytes, hence 4 for FAT16 and 8 for FAT32 below.
    uint64_t Clusters = Available * SECTOR_BYTES / (ClusterBytes + 3);
    // The array is indexed by the FAT_TYPE constants 2 to 4. All three estimates are filled in,
    // because the caller may fall back to another type.
    EstimateOf[FAT_TYPE_FAT12] = static_cast<uint32_t>(((Clusters * 3 + 1) / 2 + 513) / SECTOR_BYTES);
    int Type = FAT_TYPE_FAT12;

    uint64_t Clusters16 = Available * SECTOR_BYTES / (ClusterBytes + 4);
    EstimateOf[FAT_TYPE_FAT16] = static_cast<uint32_t>((Clusters16 * 2 + 513) / SECTOR_BYTES);
    if (Clusters > FAT12_ESTIMATE_LIMIT) {
        Type = FAT_TYPE_FAT16;
        Clusters = Clusters16;
    }

    const uint64_t Fixed32 = 32ULL + SectorsPerCluster;
    const uint64_t Available32 = TotalSectors > Fixed32 ? TotalSectors - Fixed32 : 0;
    const uint64_t Clusters32 = Available32 * SECTOR_BYTES / (ClusterBytes + 8);
    EstimateOf[FAT_TYPE_FAT32] = static_cast<uint32_t>((Clusters32 * 4 + 513) / SECTOR_BYTES);
    if (Clusters > FAT16_ESTIMATE_LIMIT)
        Type = FAT_TYPE_FAT32;
    return Type;
}

// Grows the FAT from the estimate until it has an entry for every cluster (and the two reserved
// ones); TRUE when the resulting count of clusters is one of this type.
static BOOL FitFat(uint64_t TotalSectors, uint32_t SectorsPerCluster, int Type, uint32_t *FatSectors)
{
    // Example: 376 sectors in one-sector clusters start with a FAT of 1 sector. That leaves 341
    // clusters needing 343 entries, but the sector holds 341. With 2 sectors 339 clusters remain,
    // 682 entries suffice and the loop ends.
    uint32_t Size = *FatSectors > 0 ? *FatSectors : 1;
    for (;;) {
        const uint64_t Clusters = ClustersOf(TotalSectors, Type, SectorsPerCluster, Size);
        if (Clusters == 0)
            return FALSE;
        if (EntriesPerFat(Type, Size) >= Clusters + 2) {
            *FatSectors = Size;
            return CountFitsType(Type, Clusters);
        }
        // The loop ends in any case: a larger FAT adds entries and takes room from the clusters,
        // until they suffice or no cluster is left.
        Size++;
    }
}

BOOL ComputeFatGeometry(uint64_t TotalSectors, uint32_t SectorsPerCluster, int *Type, uint32_t *FatSectors)
{
    // The boot sector holds the sector count in 32 bits, and a cluster size of 0 would later be a
    // divisor.
    if (TotalSectors >= FAT_SECTOR_LIMIT || SectorsPerCluster == 0)
        return FALSE;
    uint32_t EstimateOf[5] = {};
    const int Estimated = EstimateFat(TotalSectors, SectorsPerCluster, EstimateOf);
    // The estimated type first, so that sizes away from the limits keep their usual layout.
    const int Order[3][3] = {{FAT_TYPE_FAT12, FAT_TYPE_FAT16, FAT_TYPE_FAT32},
                             {FAT_TYPE_FAT16, FAT_TYPE_FAT32, FAT_TYPE_FAT12},
                             {FAT_TYPE_FAT32, FAT_TYPE_FAT16, FAT_TYPE_FAT12}};
    for (int Candidate : Order[Estimated - FAT_TYPE_FAT12]) {
        // A fresh copy for each candidate; the caller's variables are set only on success.
        uint32_t Size = EstimateOf[Candidate];
        if (FitFat(TotalSectors, SectorsPerCluster, Candidate, &Size)) {
            *Type = Candidate;
            *FatSectors = Size;
            return TRUE;
        }
    }
    return FALSE;
}

static void FillLayout(uint64_t TotalSectors, uint32_t SectorsPerCluster, int Type, uint32_t FatSectors,
                       FAT_LAYOUT *Layout)
{
    Layout->Type = Type;
    Layout->SectorsPerCluster = SectorsPerCluster;
    Layout->ReservedSectors = ReservedSectorsOf(Type);
    Layout->FatSectors = FatSectors;
    Layout->RootDirectorySectors = RootSectorsOf(Type, SectorsPerCluster);
    Layout->TotalSectors = TotalSectors;
    // Can't wrap around, as the fitted layout has clusters left. It includes the sectors at the
    // end that fill no whole cluster; for FAT32 it excludes the root directory's cluster, which
    // ClusterCount includes.
    Layout->DataSectors =
        TotalSectors - Layout->ReservedSectors - 2ULL * FatSectors - Layout->RootDirectorySectors;
    Layout->ClusterCount = ClustersOf(TotalSectors, Type, SectorsPerCluster, FatSectors);
}

BOOL SelectFatLayout(uint64_t TotalSectors, FAT_LAYOUT *Layout)
{
    const uint32_t Preferred = SelectClusterSize(TotalSectors);
    // Near a type limit the table's size may give a count no reader agrees on; the next larger
    // and then the next smaller cluster sizes move the count away from it.
    for (uint32_t Factor = 1; Factor <= MAX_SECTORS_PER_CLUSTER; Factor *= 2) {
        // Example: 4143 sectors prefer size 1, which gives 4086 clusters as FAT12 and 4078 as
        // FAT16, both outside their ranges. Factor 2 tries size 2 and gets 2048 clusters, a valid
        // FAT12.
        const uint32_t Sizes[2] = {Preferred * Factor, Preferred / Factor};
        for (uint32_t SectorsPerCluster : Sizes) {
            // Halving below one sector gives 0, and doubling may pass the largest cluster size;
            // such sizes are skipped, not taken as failure.
            if (SectorsPerCluster == 0 || SectorsPerCluster > MAX_SECTORS_PER_CLUSTER)
                continue;
            int Type = 0;
            uint32_t FatSectors = 0;
            if (ComputeFatGeometry(TotalSectors, SectorsPerCluster, &Type, &FatSectors)) {
                FillLayout(TotalSectors, SectorsPerCluster, Type, FatSectors, Layout);
                return TRUE;
            }
        }
    }
    return FALSE;
}
