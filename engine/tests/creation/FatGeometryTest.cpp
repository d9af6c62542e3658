/*
 * Checks how a sector count becomes a FAT layout: cluster size, FAT type, FAT length and cluster
 * count. Fixed tables pin the cluster size limits and four known layouts, while expect_consistent
 * recomputes the cluster count from a layout's own fields and requires type and FAT length to fit
 * it. Sweeps over many sizes go through that helper, and the last tests hold the range at both
 * ends.
 */
#include "engine/FatFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct ClusterSizeCase {
    uint64_t sectors;
    uint32_t sectors_per_cluster;
};

TEST(FatClusterSize, FollowsTheDataSizeTableAtEachLimit)
{
    const uint64_t mib = 2048;
    const ClusterSizeCase cases[] = {
        {2047, 1},           {32 * mib - 1, 1},     {32 * mib, 2},         {64 * mib - 1, 2},
        {64 * mib, 4},       {128 * mib - 1, 4},    {128 * mib, 8},        {8192 * mib - 1, 8},
        {8192 * mib, 16},    {16384 * mib, 32},     {65536 * mib - 1, 32}, {65536 * mib, 64},
        {262144 * mib, 128}, {0xFFFFFFFFULL, 128},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectClusterSize(c.sectors), c.sectors_per_cluster) << c.sectors;
}

struct GeometryCase {
    uint64_t sectors;
    uint32_t sectors_per_cluster;
    int type;
    uint32_t fat_sectors;
};

TEST(FatGeometry, TheUsualSizesKeepTheirLayout)
{
    // The first row by hand: 2047 sectors less 1 reserved, two FATs of 6 and 32 of root directory
    // leave 2002 clusters. 6 * 512 * 2 / 3 = 2048 entries cover them; 5 FAT sectors would give
    // only 1706.
    const GeometryCase cases[] = {
        {2047, 1, FAT_TYPE_FAT12, 6},          // 1 MiB container
        {20479, 1, FAT_TYPE_FAT16, 80},        // 10 MiB
        {63488, 1, FAT_TYPE_FAT16, 246},       // 31 MiB of data
        {2097151, 8, FAT_TYPE_FAT32, 2044},    // 1 GiB
    };
    for (const auto &c : cases) {
        FAT_LAYOUT layout;
        ASSERT_TRUE(SelectFatLayout(c.sectors, &layout)) << c.sectors;
        EXPECT_EQ(layout.SectorsPerCluster, c.sectors_per_cluster) << c.sectors;
        EXPECT_EQ(layout.Type, c.type) << c.sectors;
        EXPECT_EQ(layout.FatSectors, c.fat_sectors) << c.sectors;
    }
}

uint64_t entries_of(const FAT_LAYOUT &layout)
{
    uint64_t bytes = uint64_t{layout.FatSectors} * 512;
    switch (layout.Type) {
    case FAT_TYPE_FAT12:
        return bytes * 2 / 3;
    case FAT_TYPE_FAT16:
        return bytes / 2;
    default:
        return bytes / 4;
    }
}

// What any FAT reader concludes from the layout: the type by the count of clusters, and a FAT
// that holds an entry for each of them.
void expect_consistent(uint64_t sectors)
{
    FAT_LAYOUT layout;
    ASSERT_TRUE(SelectFatLayout(sectors, &layout)) << sectors;
    // The FAT12 and FAT16 root directory takes a fixed 32 sectors, 512 entries of 32 bytes; in
    // FAT32 it is an ordinary cluster chain.
    uint64_t root = layout.Type == FAT_TYPE_FAT32 ? 0 : 32;
    uint64_t clusters = (sectors - layout.ReservedSectors - 2ULL * layout.FatSectors - root) / layout.SectorsPerCluster;
    EXPECT_EQ(clusters, layout.ClusterCount) << sectors;
    // The first two FAT entries stand for no cluster, hence the 2 on top.
    EXPECT_GE(entries_of(layout), clusters + 2) << sectors;
    int reader_type = clusters < 4085 ? FAT_TYPE_FAT12 : clusters < 65525 ? FAT_TYPE_FAT16 : FAT_TYPE_FAT32;
    EXPECT_EQ(layout.Type, reader_type) << sectors << " sectors, " << clusters << " clusters";
    EXPECT_EQ(layout.ReservedSectors + 2ULL * layout.FatSectors + layout.RootDirectorySectors + layout.DataSectors,
              sectors);
}

TEST(FatGeometry, EverySizeNearTheTypeLimitsGetsTheTypeItsClusterCountMeans)
{
    // About 2 MiB, and 256 to 258 MiB, where the estimate alone lands on the limits.
    for (uint64_t sectors = 3900; sectors <= 4400; sectors++)
        expect_consistent(sectors);
    // SelectClusterSize gives 8 here, and a step of 7 takes the sizes through every remainder
    // modulo 8.
    for (uint64_t sectors = 520000; sectors <= 532000; sectors += 7)
        expect_consistent(sectors);
    for (uint64_t sectors = 130000; sectors <= 132200; sectors++) // FAT16 with 2 sectors per cluster
        expect_consistent(sectors);
}

TEST(FatGeometry, SizesFromTheSmallestVolumeToTheLargestAreConsistent)
{
    for (uint64_t sectors = 37; sectors < 70000; sectors += 1)
        expect_consistent(sectors);
    for (uint64_t sectors = 70000; sectors < 0xFFFFFFFFULL; sectors = static_cast<uint64_t>(sectors * 1.07) + 13)
        expect_consistent(sectors);
    // The loop above stops short of this size, the largest a 32-bit sector total can hold.
    expect_consistent(0xFFFFFFFFULL);
}

TEST(FatGeometry, RefusesTwoToTheThirtySecondSectorsAndMore)
{
    FAT_LAYOUT layout;
    EXPECT_FALSE(SelectFatLayout(0x100000000ULL, &layout));
    EXPECT_FALSE(SelectFatLayout(0x200000000ULL, &layout));
    int type = 0;
    uint32_t fat = 0;
    EXPECT_FALSE(ComputeFatGeometry(0x100000000ULL, 128, &type, &fat));
}

TEST(FatGeometry, RefusesSizesWithoutADataCluster)
{
    // 36 sectors is the least: 1 reserved, two FATs of 1, 32 of root directory and 1 data cluster.
    // At 35 no data is left, and below that an unsigned subtraction would wrap.
    FAT_LAYOUT layout;
    EXPECT_FALSE(SelectFatLayout(0, &layout));
    EXPECT_FALSE(SelectFatLayout(34, &layout));
    EXPECT_FALSE(SelectFatLayout(35, &layout));
    EXPECT_TRUE(SelectFatLayout(36, &layout));
    EXPECT_EQ(layout.ClusterCount, 1u);
}

} // namespace
