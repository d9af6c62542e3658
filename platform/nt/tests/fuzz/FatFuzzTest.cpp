// The FAT fuzzer's own run over its seeds: each must mount and be walked, or a bounded fuzz run in
// CI would only ever see volumes the file system refuses. Inputs it once failed on follow.
#include "FatFuzz.h"

#include "../KernelFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace nt::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FatFuzz : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "korv-fat-seeds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        KernelTest::TearDown();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(FatFuzz, EverySeedMountsAndIsWalked)
{
    std::string command = std::string(MAKE_FAT_SEEDS) + " '" + FAT_FUZZ_SEED + "' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::size_t seeds = 0;
    for (const auto &seed : fs::directory_iterator(folder)) {
        auto input = bytes_of(seed.path());
        EXPECT_TRUE(fuzzing::fuzz_fat_volume(input.data(), input.size())) << seed.path().filename();
        ++seeds;
    }
    EXPECT_EQ(seeds, 4u);
}

} // namespace
} // namespace nt::test
