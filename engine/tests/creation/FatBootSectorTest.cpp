#include "engine/FatFormatter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Sector = std::array<uint8_t, 512>;

void put(Sector &s, size_t at, std::vector<uint8_t> bytes)
{
    std::memcpy(s.data() + at, bytes.data(), bytes.size());
}

void put_text(Sector &s, size_t at, const char *text)
{
    std::memcpy(s.data() + at, text, std::strlen(text));
}

uint32_t volume_id(const Sector &s, size_t at)
{
    return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

// Every byte as laid down for the common part, with the volume id copied from the built sector
// after checking that it is the time of the build.
void expect_sector(const Sector &built, Sector expected, size_t id_at, time_t before)
{
    uint32_t id = volume_id(built, id_at);
    EXPECT_GE(id, static_cast<uint32_t>(before));
    EXPECT_LE(id, static_cast<uint32_t>(time(nullptr)));
    std::memcpy(expected.data() + id_at, built.data() + id_at, 4);
    for (size_t i = 0; i < 512; i++)
        EXPECT_EQ(built[i], expected[i]) << "offset " << i;
}

// A volume's size and the boot sector laid down for it: the BIOS parameter block at 11, FAT32's own
// fields at 36 where it has them, the extended boot record where the kind of FAT puts it.
struct BootSectorCase {
    const char *name;
    uint64_t sectors;
    int fat_type;
    std::vector<uint8_t> parameters;
    std::vector<uint8_t> fat32_fields;
    size_t extended_at;
    const char *file_system;
};

Sector laid_down(const BootSectorCase &c)
{
    const size_t extended_at = c.extended_at;
    Sector expected{};
    put(expected, 0, {0xEB, 0x3C, 0x90});
    put_text(expected, 3, "MSWIN4.1");
    put(expected, 11, c.parameters);
    if (!c.fat32_fields.empty())
        put(expected, 36, c.fat32_fields);
    put(expected, extended_at, {0x80, 0x00, 0x29});
    put_text(expected, extended_at + 7, "ZELK VOL   ");
    put_text(expected, extended_at + 18, c.file_system);
    put(expected, 510, {0x55, 0xAA});
    return expected;
}

const BootSectorCase boot_sector_cases[] = {
    {"TenMebibyteContainerCarriesTheFat16BootSector", 20479, FAT_TYPE_FAT16,
     {0x00, 0x02, 0x01, 0x01, 0x00, 0x02, 0x00, 0x02, 0xFF, 0x4F, 0xF8, 80, 0x00, 0x01, 0x00,
      0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
     {},
     36,
     "FAT16   "},
    // 8 sectors per cluster, 32 reserved, no root entries, no 16-bit totals, 2,097,151 sectors;
    // 2044 sectors per FAT, flags 1, version 0, root cluster 2, FSInfo 1, backup boot sector 6.
    {"OneGibibyteVolumeCarriesTheFat32BootSector", 2097151, FAT_TYPE_FAT32,
     {0x00, 0x02, 0x08, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x00, 0x01, 0x00,
      0x01, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0x1F, 0x00},
     {0xFC, 0x07, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00},
     64,
     "FAT32   "},
};

class FatBootSectorOfSize : public ::testing::TestWithParam<BootSectorCase> {};

TEST_P(FatBootSectorOfSize, IsLaidDownByteForByte)
{
    const BootSectorCase &c = GetParam();
    Sector built;
    time_t before = time(nullptr);
    ASSERT_TRUE(BuildBootSector(built.data(), c.sectors, FAT_VOLUME_LABEL));
    EXPECT_EQ(FatType, c.fat_type);
    // The volume id follows the drive number, the reserved byte and the signature.
    expect_sector(built, laid_down(c), c.extended_at + 3, before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FatBootSectorOfSize, ::testing::ValuesIn(boot_sector_cases),
                         [](const ::testing::TestParamInfo<BootSectorCase> &info) { return std::string(info.param.name); });

TEST(FatBootSector, OneMebibyteContainerIsFat12AndTotalsMoveToTheLongFieldFrom65536Sectors)
{
    Sector built;
    ASSERT_TRUE(BuildBootSector(built.data(), 2047, FAT_VOLUME_LABEL));
    EXPECT_EQ(FatType, FAT_TYPE_FAT12);
    EXPECT_EQ(std::memcmp(built.data() + 54, "FAT12   ", 8), 0);
    EXPECT_EQ(std::memcmp(built.data() + 43, "ZELK VOL   ", 11), 0);

    struct Case {
        uint64_t sectors;
        uint32_t short_total, long_total;
    } cases[] = {{63488, 63488, 0}, {65535, 65535, 0}, {65536, 0, 65536}, {100000, 0, 100000}};
    for (const auto &c : cases) {
        ASSERT_TRUE(BuildBootSector(built.data(), c.sectors, FAT_VOLUME_LABEL));
        EXPECT_EQ(built[19] | built[20] << 8, static_cast<int>(c.short_total)) << c.sectors;
        EXPECT_EQ(volume_id(built, 32), c.long_total) << c.sectors;
    }
}

TEST(FatBootSector, FsInfoSectorHasItsSignaturesAndUnknownCounts)
{
    Sector expected{};
    put(expected, 0, {0x52, 0x52, 0x61, 0x41});
    put(expected, 484, {0x72, 0x72, 0x41, 0x61, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    put(expected, 508, {0x00, 0x00, 0x55, 0xAA});
    Sector built;
    built.fill(0xCC);
    BuildFsInfoSector(built.data());
    EXPECT_EQ(built, expected);
}

} // namespace
