/*
 * Creates containers through CDriverClient::CreateVolume and judges the files from outside, over
 * several sizes, three ciphers and both quick and full fills. Two of the tests turn the container
 * into a plain image with decrypt, then hand it to fsck_findings or compare its sectors with
 * freshly built ones; the third reads the encrypted bytes directly. Sector 0 of a container is its
 * header, so a data sector sits 512 bytes later in the container than in the image. Progress is
 * read back from the messages the fixture collected.
 */
#include "CreationFixture.h"

#include "engine/DriverClient.h"
#include "engine/FatFormatter.h"
#include "engine/VolumeCreation.h"

#include <fstream>
#include <set>
#include <tuple>

namespace {

constexpr uint64_t mib = 1024 * 1024;

struct Cipher {
    const char *name;
    // The number decrypt returns when the driver's header code opens the volume; it proves which
    // cipher was really used.
    int driver_chain;
};

// The position in this table is the cipher index in ContainerCase, and names in case_name follows
// the same order, so change both together.
const Cipher ciphers[] = {{"Rijndael (AES)", 1}, {"Two fish", 6}, {"Blowfish", 2}};

// Bytes that could not be read stay zero, so a missing or short file looks like a zero-filled one.
// Callers need another check, such as the file size or the result of decrypt, before they rely on
// all_zero.
std::vector<uint8_t> read_at(const std::filesystem::path &path, uint64_t offset, size_t length)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<uint8_t> bytes(length);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(length));
    return bytes;
}

bool all_zero(const std::vector<uint8_t> &bytes)
{
    for (uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Posts 2 after the header, 3 after the file-system structures, then rising to 37 in about
// thirty steps; a small quick fill has fewer 64 KiB writes than steps.
void expect_progress_sequence(const std::vector<WPARAM> &positions, size_t at_least)
{
    // Guards the indexing and back() below, which need a filled vector. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_GE(positions.size(), 4u);
    EXPECT_EQ(positions[0], 2u);
    EXPECT_EQ(positions[1], 3u);
    EXPECT_EQ(positions.back(), 37u);
    // The rise is strict, so a position posted twice fails just like a step back.
    for (size_t i = 1; i < positions.size(); i++)
        EXPECT_LT(positions[i - 1], positions[i]) << "at " << i;
    EXPECT_GE(positions.size(), at_least);
    EXPECT_LE(positions.size(), 37u);
}

using ContainerCase = std::tuple<uint64_t, int, bool>; // MiB, cipher, quick

// WithParamInterface adds GetParam to the existing fixture, so the set-up and tear-down of
// CreationTest still surround each case.
class ContainerCreation : public CreationTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerCreation, HoldsAnEmptyFatVolumeThatTheDriverOpensAndFsckAccepts)
{
    const auto [size_mib, cipher_index, quick] = GetParam();
    const Cipher &cipher = ciphers[cipher_index];
    const uint64_t size = size_mib * mib;
    CDriverClient client;
    ASSERT_TRUE(client.CreateVolume("C:\\new.qvd", TRUE, size, cipher.name, "secret password", CREATION_FS_FAT, quick));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shown_texts().empty()) << shown_texts().front();

    const auto container = linux_path("new.qvd");
    // The requested size includes the header sector: a 1 MiB container has 2048 sectors, of which
    // 2047 belong to the volume.
    ASSERT_EQ(std::filesystem::file_size(container), size);
    const auto image = linux_path("plain.img");
    // Full containers and quick ones up to 16 MiB are decrypted whole. For a quick 100 MiB one
    // only the structures are, and the rest of the image is a hole that reads as zeros.
    EXPECT_EQ(decrypt(container, "secret password", image, !quick || size <= 16 * mib), cipher.driver_chain);
    std::vector<std::string> findings = fsck_findings(image);
    EXPECT_TRUE(findings.empty()) << findings.front();

    // The last sector of the data area: plain zeros for a quick container, random-looking data
    // (no two sectors alike) for a full one.
    auto last = read_at(container, size - 512, 512);
    auto before = read_at(container, size - 1024, 512);
    if (quick) {
        EXPECT_TRUE(all_zero(last));
    } else {
        EXPECT_FALSE(all_zero(last));
        EXPECT_NE(last, before);
    }
    // A quick 14 MiB container must show at least 10 positions; a quick 100 MiB one, like a full
    // one of whatever size, at least 25.
    expect_progress_sequence(values_of(WM_VOLCREATE_PROGRESS), quick && size < 64 * mib ? 10 : 25);
    EXPECT_EQ(values_of(WM_VOLCREATE_TIMELEFT).back(), 0u);
    std::filesystem::remove(container);
    std::filesystem::remove(image);
}

// A full fill writes its sectors in groups, each the encryption of the group before: no sector
// of the data area may repeat another, within a group or across groups and write buffers.
TEST_F(CreationTest, FullFillRepeatsNoSectorOfTheDataArea)
{
    CDriverClient client;
    for (const Cipher &cipher : ciphers) {
        SCOPED_TRACE(cipher.name);
        ASSERT_TRUE(client.CreateVolume("C:\\full.qvd", TRUE, 4 * mib, cipher.name, "pw", CREATION_FS_FAT, FALSE));
        // The second half of the 4 MiB container, 4096 sectors, lies well past the FATs and root
        // directory, whose zero sectors are not under test here.
        constexpr size_t tail_sectors = 2 * mib / 512;
        auto tail = read_at(linux_path("full.qvd"), 2 * mib, tail_sectors * 512);
        std::set<std::vector<uint8_t>> distinct;
        for (size_t i = 0; i < tail_sectors; i++)
            distinct.emplace(tail.begin() + static_cast<std::ptrdiff_t>(i * 512),
                             tail.begin() + static_cast<std::ptrdiff_t>((i + 1) * 512));
        // The set keeps one copy of equal sectors, so a single repeat makes it smaller than the
        // 4096 read.
        EXPECT_EQ(distinct.size(), tail_sectors);
        std::filesystem::remove(linux_path("full.qvd"));
    }
}

// The structures as they land in the volume, read back through the driver's decryption.
TEST_F(CreationTest, WrittenStructuresCarryTheReservedEntriesAndFat32BackupCopies)
{
    CDriverClient client;
    struct Case {
        uint64_t size;
        // Sectors before the first FAT, and the length of one FAT copy.
        uint32_t reserved, fat_sectors;
        // The first bytes of each FAT: two reserved entries take 4 bytes in FAT16 and 3 in FAT12.
        // FAT32 needs 12, since the root directory's cluster has an end-of-chain entry too.
        std::vector<uint8_t> entries;
    } cases[] = {
        {10 * mib, 1, 80, {0xF8, 0xFF, 0xFF, 0xFF}},
        {1 * mib, 1, 6, {0xF8, 0xFF, 0xFF}},
        {1024 * mib, 32, 2044, {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size / mib);
        ASSERT_TRUE(client.CreateVolume("C:\\layout.qvd", TRUE, c.size, "Rijndael (AES)", "pw", CREATION_FS_FAT, TRUE));
        const auto image = linux_path("layout.img");
        ASSERT_EQ(decrypt(linux_path("layout.qvd"), "pw", image, false), 1);
        uint8_t boot[512];
        // The sector count leaves out the header: 1 MiB gives (1048576 - 512) / 512 = 2047.
        ASSERT_TRUE(BuildBootSector(boot, (c.size - 512) / 512, FAT_VOLUME_LABEL));
        auto written = read_at(image, 0, 512);
        // Everything but the volume id, the time of each build.
        const size_t id_at = c.reserved == 32 ? 67 : 39;
        // Skips the four id bytes, 67 to 70 on FAT32 and 39 to 42 otherwise.
        for (size_t i = 0; i < 512; i++) {
            if (i < id_at || i >= id_at + 4) {
                ASSERT_EQ(written[i], boot[i]) << "boot sector offset " << i;
            }
        }
        for (uint32_t copy = 0; copy < 2; copy++) {
            // The second FAT follows the first directly: sector 1 + 80 = 81 for 10 MiB, 32 + 2044
            // = 2076 for 1024 MiB.
            auto first = read_at(image, (c.reserved + copy * uint64_t{c.fat_sectors}) * 512, 512);
            EXPECT_TRUE(std::equal(c.entries.begin(), c.entries.end(), first.begin())) << "FAT " << copy;
            // No further cluster is in use on an empty volume, so the rest of the sector must be
            // zero.
            EXPECT_TRUE(all_zero(std::vector<uint8_t>(first.begin() + c.entries.size(), first.end())));
        }
        if (c.reserved == 32) {
            uint8_t fs_info[512];
            BuildFsInfoSector(fs_info);
            // Compared with the sector as written, not with boot, so the backup must carry the
            // same volume id as well.
            EXPECT_EQ(read_at(image, 6 * 512, 512), written);
            EXPECT_EQ(read_at(image, 1 * 512, 512), std::vector<uint8_t>(fs_info, fs_info + 512));
            EXPECT_EQ(read_at(image, 7 * 512, 512), std::vector<uint8_t>(fs_info, fs_info + 512));
            // Samples the other reserved sectors, which must at least end in the 55 AA signature.
            for (uint64_t sector : {2, 3, 4, 5, 8, 31}) {
                auto spare = read_at(image, sector * 512, 512);
                EXPECT_EQ(spare[510], 0x55) << sector;
                EXPECT_EQ(spare[511], 0xAA) << sector;
            }
        }
        std::filesystem::remove(linux_path("layout.qvd"));
        std::filesystem::remove(image);
    }
}

std::string case_name(const ::testing::TestParamInfo<ContainerCase> &info)
{
    // Test names may hold only letters, digits and underscores, so the names with spaces and
    // brackets in ciphers won't do. The case (10, 1, true) becomes 10MiBTwofishQuick.
    static const char *names[] = {"Aes", "Twofish", "Blowfish"};
    return std::to_string(std::get<0>(info.param)) + "MiB" + names[std::get<1>(info.param)] +
           (std::get<2>(info.param) ? "Quick" : "Full");
}

// Four sizes, three ciphers and both fill modes make 24 cases.
INSTANTIATE_TEST_SUITE_P(SmallFullAndQuick, ContainerCreation,
                         ::testing::Combine(::testing::Values(1, 10, 14, 100), ::testing::Values(0, 1, 2),
                                            ::testing::Bool()),
                         case_name);
// Another 18 cases, under their own prefix so that a test filter can pick or leave out the slow
// sizes.
INSTANTIATE_TEST_SUITE_P(BigFullAndQuick, ContainerCreation,
                         ::testing::Combine(::testing::Values(257, 503, 1024), ::testing::Values(0, 1, 2),
                                            ::testing::Bool()),
                         case_name);

} // namespace
