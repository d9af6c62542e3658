#include "CreationFixture.h"

#include "engine/DriverClient.h"
#include "engine/VolumeCreation.h"

#include <fstream>
#include <tuple>

namespace {

constexpr uint64_t mib = 1024 * 1024;

struct Cipher {
    const char *name;
    int driver_chain;
};

const Cipher ciphers[] = {{"Rijndael (AES)", 1}, {"Two fish", 6}, {"Blowfish", 2}};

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
    ASSERT_GE(positions.size(), 4u);
    EXPECT_EQ(positions[0], 2u);
    EXPECT_EQ(positions[1], 3u);
    EXPECT_EQ(positions.back(), 37u);
    for (size_t i = 1; i < positions.size(); i++)
        EXPECT_LT(positions[i - 1], positions[i]) << "at " << i;
    EXPECT_GE(positions.size(), at_least);
    EXPECT_LE(positions.size(), 37u);
}

using ContainerCase = std::tuple<uint64_t, int, bool>; // MiB, cipher, quick

class ContainerCreation : public CreationTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerCreation, HoldsAnEmptyFatVolumeThatTheDriverOpensAndFsckAccepts)
{
    const auto [size_mib, cipher_index, quick] = GetParam();
    const Cipher &cipher = ciphers[cipher_index];
    const uint64_t size = size_mib * mib;
    CDriverClient client;
    ASSERT_TRUE(client.CreateVolume("C:\\new.qvd", TRUE, size, cipher.name, "secret password", CREATION_FS_FAT, quick));
    EXPECT_TRUE(shown_texts().empty()) << shown_texts().front();

    const auto container = linux_path("new.qvd");
    ASSERT_EQ(std::filesystem::file_size(container), size);
    const auto image = linux_path("plain.img");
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
    expect_progress_sequence(values_of(WM_VOLCREATE_PROGRESS), quick && size < 64 * mib ? 10 : 25);
    EXPECT_EQ(values_of(WM_VOLCREATE_TIMELEFT).back(), 0u);
    std::filesystem::remove(container);
    std::filesystem::remove(image);
}

std::string case_name(const ::testing::TestParamInfo<ContainerCase> &info)
{
    static const char *names[] = {"Aes", "Twofish", "Blowfish"};
    return std::to_string(std::get<0>(info.param)) + "MiB" + names[std::get<1>(info.param)] +
           (std::get<2>(info.param) ? "Quick" : "Full");
}

INSTANTIATE_TEST_SUITE_P(SmallFullAndQuick, ContainerCreation,
                         ::testing::Combine(::testing::Values(1, 10, 14, 100), ::testing::Values(0, 1, 2),
                                            ::testing::Bool()),
                         case_name);
// Big containers are written quick: the full fill of them is the benchmark's business.
INSTANTIATE_TEST_SUITE_P(BigQuick, ContainerCreation,
                         ::testing::Combine(::testing::Values(257, 503, 1024), ::testing::Values(0, 1, 2),
                                            ::testing::Values(true)),
                         case_name);

} // namespace
