#include "crypto/Twofish.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using crypto_testing::BlockFromHex;
using Block = std::array<uint8_t, TWOFISH_BLOCK_SIZE>;
using Key256 = std::array<uint8_t, 32>;

struct KeySizeVectors {
    int keyBits;
    const char *zeroKeyCipher;    // all-zero key and block
    const char *iteration49Cipher; // after 49 steps of the iterated test below
};

// From the Twofish paper's known-answer tables.
const KeySizeVectors TwofishVectors[] = {
    {128, "9F589F5CF6122C32B6BFEC2F2AE8C35A", "5D9D4EEFFA9151575524F115815A12E0"},
    {192, "EFA71F788965BD4453F860178FC19101", "E75449212BEEF9F4A390BD860A640941"},
    {256, "57FF739D4DC92C1BD7FC01700CC8216F", "37FE26FF1CF66175F5DDF4C33B97A205"},
};

// The schedule is too large to want several of them on a test's stack.
std::unique_ptr<TWOFISH_SCHEDULE> NewSchedule()
{
    auto schedule = std::make_unique<TWOFISH_SCHEDULE>();
    std::memset(schedule.get(), 0xA5, sizeof(TWOFISH_SCHEDULE));
    return schedule;
}

Block EncryptZeroBlockUnderZeroKey(int KeyBits, TWOFISH_SCHEDULE *Schedule)
{
    const Key256 key{};
    const Block zero{};
    Block out{};
    if (TwofishSetKey(Schedule, key.data(), KeyBits) == 0)
        TwofishEncrypt(Schedule, zero.data(), out.data());
    return out;
}

TEST(Twofish, ZeroKeyVectorsEncryptAndDecrypt)
{
    for (const KeySizeVectors &vector : TwofishVectors) {
        SCOPED_TRACE(vector.keyBits);
        auto schedule = NewSchedule();
        const Block cipher = BlockFromHex<TWOFISH_BLOCK_SIZE>(vector.zeroKeyCipher);
        EXPECT_EQ(EncryptZeroBlockUnderZeroKey(vector.keyBits, schedule.get()), cipher);
        Block out{};
        TwofishDecrypt(schedule.get(), cipher.data(), out.data());
        EXPECT_EQ(out, Block{});
    }
}

// Each step encrypts the previous ciphertext under a key made of the previous plaintext followed
// by the previous key, cut to the key length; this runs every key byte through many setups.
TEST(Twofish, IteratedVectorsReachThe49thCiphertext)
{
    for (const KeySizeVectors &vector : TwofishVectors) {
        SCOPED_TRACE(vector.keyBits);
        auto schedule = NewSchedule();
        const size_t keyBytes = static_cast<size_t>(vector.keyBits / 8);
        uint8_t key[32] = {};
        Block plain{}, cipher{};
        for (int step = 1; step <= 49; ++step) {
            ASSERT_EQ(TwofishSetKey(schedule.get(), key, vector.keyBits), 0);
            TwofishEncrypt(schedule.get(), plain.data(), cipher.data());
            uint8_t next[48];
            std::memcpy(next, plain.data(), plain.size());
            std::memcpy(next + plain.size(), key, sizeof(key));
            std::memcpy(key, next, keyBytes);
            plain = cipher;
        }
        EXPECT_EQ(cipher, BlockFromHex<TWOFISH_BLOCK_SIZE>(vector.iteration49Cipher));
    }
}

TEST(Twofish, OtherKeyLengthsAreRefusedAndBuildNothing)
{
    const uint8_t key[64] = {1, 2, 3};
    for (int keyBits : {0, 16, 24, 32, 64, 127, 129, 191, 255, 257, 320, 512, -128}) {
        SCOPED_TRACE(keyBits);
        auto schedule = NewSchedule();
        const auto before = NewSchedule();
        EXPECT_EQ(TwofishSetKey(schedule.get(), key, keyBits), -1);
        EXPECT_EQ(std::memcmp(schedule.get(), before.get(), sizeof(TWOFISH_SCHEDULE)), 0);
    }
}

TEST(Twofish, DecryptInvertsEncryptOnRandomKeysAndBlocks)
{
    std::mt19937 random(5);
    auto schedule = NewSchedule();
    for (int keyBits : {128, 192, 256}) {
        SCOPED_TRACE(keyBits);
        for (int trial = 0; trial < 50; ++trial) {
            Key256 key;
            Block plain;
            for (uint8_t &byte : key)
                byte = static_cast<uint8_t>(random());
            for (uint8_t &byte : plain)
                byte = static_cast<uint8_t>(random());
            ASSERT_EQ(TwofishSetKey(schedule.get(), key.data(), keyBits), 0);
            Block block = plain;
            TwofishEncrypt(schedule.get(), block.data(), block.data());
            ASSERT_NE(block, plain);
            TwofishDecrypt(schedule.get(), block.data(), block.data());
            ASSERT_EQ(block, plain);
        }
    }
}

// Released together, so that the threads race for the shared tables; true when every thread
// got the published vector.
bool FirstKeySetupsRacingAllGetTheVector()
{
    constexpr int ThreadCount = 8;
    const Block expected = BlockFromHex<TWOFISH_BLOCK_SIZE>(TwofishVectors[2].zeroKeyCipher);
    std::latch start(ThreadCount);
    std::array<Block, ThreadCount> results{};
    std::vector<std::thread> threads;
    for (int i = 0; i < ThreadCount; ++i) {
        threads.emplace_back([&, i] {
            auto schedule = std::make_unique<TWOFISH_SCHEDULE>();
            start.arrive_and_wait();
            results[i] = EncryptZeroBlockUnderZeroKey(256, schedule.get());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const Block &result : results) {
        if (result != expected)
            return false;
    }
    return true;
}

// Another test in this process may already have built the shared tables, so the race runs in a
// fresh process of its own, where these setups are the first.
TEST(Twofish, ConcurrentFirstKeySetupsAllGetTheVector)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FirstKeySetupsRacingAllGetTheVector() ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
