/*
 * Turns a raw boot sector into a checked FAT_GEOMETRY and reads FAT entries against it.
 * ParseFatBootSector comes first, because CheckFatTable and WalkClusterChain take their loop
 * bounds from the cluster count it has checked. FatTypeValues supplies the entry reader and marks
 * of one FAT type, so both work on any entry width. Nothing is kept between calls: the sector, the
 * FAT and the results belong to the caller.
 */
#include "shellext/RawVolumeFat.h"

#include "shellext/FileSystemDetect.h"

namespace {

constexpr DWORD BOOT_SIGNATURE_OFFSET = 510;
constexpr DWORD ENTRY_OUT_OF_TABLE = 0xFFFFFFFF; // never a FAT value: every type masks below it
constexpr DWORD FIRST_CLUSTER = 2;
// The highest cluster number is the count plus 1, here 0x0FFFFFF6, which stays just below the
// FAT32 bad-cluster mark 0x0FFFFFF7.
constexpr DWORD FAT32_LARGEST_CLUSTER_COUNT = 0x0FFFFFF5;

DWORD WordAt(const BYTE *Bytes, DWORD Offset)
{
    return Bytes[Offset] | (DWORD(Bytes[Offset + 1]) << 8);
}

DWORD DwordAt(const BYTE *Bytes, DWORD Offset)
{
    return WordAt(Bytes, Offset) | (WordAt(Bytes, Offset + 2) << 16);
}

// Entries are 12 bits wide, so two of them share three bytes. Cluster 2 is the low 12 bits of the
// word at byte 3; cluster 3 is the high 12 bits of the word at byte 4.
DWORD ReadFat12Entry(const BYTE *Fat, DWORD FatBytes, DWORD Cluster)
{
    DWORD Offset = Cluster + Cluster / 2;
    if (Offset + 2 > FatBytes)
        return ENTRY_OUT_OF_TABLE;
    DWORD Word = WordAt(Fat, Offset);
    return (Cluster & 1) ? Word >> 4 : Word & 0xFFF;
}

DWORD ReadFat16Entry(const BYTE *Fat, DWORD FatBytes, DWORD Cluster)
{
    if (ULONGLONG(Cluster) * 2 + 2 > FatBytes)
        return ENTRY_OUT_OF_TABLE;
    return WordAt(Fat, Cluster * 2);
}

DWORD ReadFat32Entry(const BYTE *Fat, DWORD FatBytes, DWORD Cluster)
{
    if (ULONGLONG(Cluster) * 4 + 4 > FatBytes)
        return ENTRY_OUT_OF_TABLE;
    return DwordAt(Fat, Cluster * 4) & 0x0FFFFFFF;
}

const FAT_TYPE_VALUES Fat12Values{ReadFat12Entry, 0xFFF, 0xFF0, 0xFF7};
const FAT_TYPE_VALUES Fat16Values{ReadFat16Entry, 0xFFFF, 0xFFF0, 0xFFF7};
const FAT_TYPE_VALUES Fat32Values{ReadFat32Entry, 0x0FFFFFFF, 0x0FFFFFF0, 0x0FFFFFF7};

BOOL IsPowerOfTwo(DWORD Value)
{
    return Value != 0 && (Value & (Value - 1)) == 0;
}

BOOL IsSectorSize(DWORD Value)
{
    return Value == 512 || Value == 1024 || Value == 2048 || Value == 4096;
}

// Clusters are numbered from 2, so a volume of 100 clusters has the numbers 2 to 101.
BOOL IsClusterInRange(DWORD Cluster, const FAT_GEOMETRY &Geometry)
{
    return Cluster >= FIRST_CLUSTER && Cluster <= Geometry.ClusterCount + 1;
}

// The bytes one FAT needs to hold the entries of clusters 0 to ClusterCount + 1.
ULONGLONG FatBytesNeeded(const FAT_GEOMETRY &Geometry, BOOL Fat32)
{
    ULONGLONG Entries = ULONGLONG(Geometry.ClusterCount) + 2;
    if (Fat32)
        return Entries * 4;
    // Rounds up to whole bytes: 3 clusters make 5 entries, which are 15 half-bytes and need 8
    // bytes.
    if (FatStateOfClusterCount(Geometry.ClusterCount) == FAT_STATE_FAT12)
        return (Entries * 3 + 1) / 2;
    return Entries * 2;
}

// The sector of the first data cluster and the clusters after it, in 64 bits so that no field can
// wrap the sum.
BOOL LayOutDataArea(const BYTE *Sector, BOOL Fat32, FAT_GEOMETRY &Geometry)
{
    // A floppy with 1 reserved sector, 2 FATs of 9 sectors and 224 root entries has its root
    // directory at sector 19, 14 sectors long, and its data from sector 33. Of 2880 sectors 2847
    // are left, which is 2847 clusters of one sector.
    ULONGLONG FatArea = ULONGLONG(Geometry.FatCount) * Geometry.FatSize;
    ULONGLONG FirstData = Geometry.ReservedSectors + FatArea;
    if (Fat32) {
        Geometry.RootDirSectors = 0;
        Geometry.RootStart = DwordAt(Sector, 44);
    } else {
        DWORD RootEntries = WordAt(Sector, 17);
        if (RootEntries == 0)
            return FALSE;
        Geometry.RootDirSectors = WORD((RootEntries * 32 + Geometry.BytesPerSector - 1) / Geometry.BytesPerSector);
        Geometry.RootStart = DWORD(FirstData);
        FirstData += Geometry.RootDirSectors;
    }
    // Past this test FirstData is below a 32-bit total, so the casts to DWORD lose nothing and the
    // subtraction below cannot wrap.
    if (FirstData >= Geometry.TotalSectors)
        return FALSE;
    Geometry.FirstDataSector = DWORD(FirstData);
    Geometry.ClusterCount = (Geometry.TotalSectors - Geometry.FirstDataSector) / Geometry.SectorsPerCluster;
    Geometry.BytesPerCluster = Geometry.BytesPerSector * Geometry.SectorsPerCluster;
    return Geometry.ClusterCount != 0 && Geometry.ClusterCount <= FAT32_LARGEST_CLUSTER_COUNT;
}

} // namespace

BOOL ParseFatBootSector(const BYTE *Sector, DWORD SectorSize, BOOL Fat32, FAT_GEOMETRY &Geometry)
{
    Geometry = {};
    if (Sector == NULL || SectorSize < 512 || Sector[BOOT_SIGNATURE_OFFSET] != 0x55 ||
        Sector[BOOT_SIGNATURE_OFFSET + 1] != 0xAA)
        return FALSE;
    Geometry.BytesPerSector = WordAt(Sector, 11);
    Geometry.SectorsPerCluster = Sector[13];
    Geometry.ReservedSectors = WordAt(Sector, 14);
    Geometry.FatCount = Sector[16];
    // A zero 16-bit count means that the total is in the 32-bit field.
    Geometry.TotalSectors = WordAt(Sector, 19) ? WordAt(Sector, 19) : DwordAt(Sector, 32);
    Geometry.FatSize = Fat32 ? DwordAt(Sector, 36) : WordAt(Sector, 22);
    // These checks have to come before LayOutDataArea, which divides by the sector size and the
    // cluster size.
    if (!IsSectorSize(Geometry.BytesPerSector) || !IsPowerOfTwo(Geometry.SectorsPerCluster) || Geometry.ReservedSectors < 1 || Geometry.FatCount < 1 ||
        Geometry.FatSize < 1)
        return FALSE;
    if (!LayOutDataArea(Sector, Fat32, Geometry))
        return FALSE;
    if (ULONGLONG(Geometry.FatSize) * Geometry.BytesPerSector < FatBytesNeeded(Geometry, Fat32))
        return FALSE;
    return !Fat32 || IsClusterInRange(Geometry.RootStart, Geometry);
}

// 4084 clusters give FAT12, 4085 give FAT16.
int FatStateOfClusterCount(DWORD ClusterCount)
{
    return ClusterCount < FAT12_CLUSTER_LIMIT ? FAT_STATE_FAT12 : FAT_STATE_FAT16;
}

const FAT_TYPE_VALUES &FatTypeValues(int State)
{
    if (State == FAT_STATE_FAT32)
        return Fat32Values;
    if (State == FAT_STATE_FAT16)
        return Fat16Values;
    return Fat12Values;
}

BOOL CheckFatTable(const BYTE *Fat, DWORD FatBytes, const FAT_GEOMETRY &Geometry, const FAT_TYPE_VALUES &Type)
{
    for (DWORD Cluster = FIRST_CLUSTER; Cluster <= Geometry.ClusterCount + 1; ++Cluster) {
        DWORD Value = Type.ReadEntry(Fat, FatBytes, Cluster);
        if (Value == ENTRY_OUT_OF_TABLE)
            return FALSE;
        // On FAT16 with 5000 clusters, 2 to 5001 pass as next clusters and 0xFFF7 and up as bad or
        // end marks, while 1 and 5002 to 0xFFF6 fail.
        if (Value != 0 && !IsClusterInRange(Value, Geometry) && Value < Type.BadCluster)
            return FALSE;
    }
    return TRUE;
}

BOOL WalkClusterChain(const BYTE *Fat, DWORD FatBytes, const FAT_GEOMETRY &Geometry, const FAT_TYPE_VALUES &Type,
                      DWORD First, CDWordArray &Clusters)
{
    Clusters.RemoveAll();
    DWORD Cluster = First;
    // A chain visits each cluster at most once: one step more than there are clusters is a loop.
    for (ULONGLONG Steps = 0; Steps <= ULONGLONG(Geometry.ClusterCount) + 1; ++Steps) {
        // Tested before the cluster is stored or read, so a free or bad value found in the chain
        // fails here on the next step. Clusters then still holds the part walked so far.
        if (!IsClusterInRange(Cluster, Geometry))
            return FALSE;
        Clusters.Add(Cluster);
        DWORD Next = Type.ReadEntry(Fat, FatBytes, Cluster);
        if (Next == ENTRY_OUT_OF_TABLE)
            return FALSE;
        if (Next > Type.BadCluster && Next <= Type.LargestValue)
            return TRUE;
        Cluster = Next;
    }
    return FALSE;
}
