/*
 * Tests Serpent's key setup, encryption and decryption on known vectors, random round trips, short
 * keys and refused key lengths. A schedule has to be built by SerpentSetKey before either
 * direction can use it, and the same schedule serves both. Short keys are checked against a padded
 * 256-bit key that PaddedKey builds independently, first by schedule and then by ciphertext.
 * Refusals are checked with a schedule filled beforehand, so that a stray write shows.
 */
#include "crypto/Serpent.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using crypto_testing::BlockFromHex;
using crypto_testing::FromHex;
using Block = std::array<uint8_t, SERPENT_BLOCK_SIZE>;
using Key256 = std::array<uint8_t, 32>;

// Takes the generator by reference, so each call moves it on and successive keys and blocks
// differ.
template <size_t N>
std::array<uint8_t, N> RandomBytes(std::mt19937 &Random)
{
    std::array<uint8_t, N> bytes;
    for (uint8_t &byte : bytes)
        byte = static_cast<uint8_t>(Random());
    return bytes;
}

// A known non-zero fill: a refused setup that cleared or partly wrote the schedule would no longer
// match it.
SERPENT_SCHEDULE PatternSchedule()
{
    SERPENT_SCHEDULE schedule;
    std::memset(&schedule, 0xA5, sizeof(schedule));
    return schedule;
}

struct NessieVector {
    int keyBits;
    const char *key, *plain, *cipher;
};

// NESSIE test vectors, in the byte order of their files.
const NessieVector NessieVectors[] = {
    {256, "8000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "A223AA1288463C0E2BE38EBD825616C0"},
    {256, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
     "000102030405060708090A0B0C0D0E0F", "DE269FF833E432B85B2E88D2701CE75C"},
    {128, "80000000000000000000000000000000", "00000000000000000000000000000000",
     "264E5481EFF42A4606ABDA06C0BFDA3D"},
};

TEST(Serpent, NessieVectorsEncryptAndDecrypt)
{
    for (const NessieVector &vector : NessieVectors) {
        SCOPED_TRACE(vector.key);
        const std::vector<uint8_t> key = FromHex(vector.key);
        const Block plain = BlockFromHex<SERPENT_BLOCK_SIZE>(vector.plain);
        const Block cipher = BlockFromHex<SERPENT_BLOCK_SIZE>(vector.cipher);
        SERPENT_SCHEDULE schedule;
        // An ASSERT, because the schedule is uninitialised until setup succeeds and must not be
        // used after a failure.
        ASSERT_EQ(SerpentSetKey(key.data(), vector.keyBits, &schedule), 0);
        Block out{};
        SerpentEncrypt(plain.data(), out.data(), &schedule);
        EXPECT_EQ(out, cipher);
        SerpentDecrypt(cipher.data(), out.data(), &schedule);
        EXPECT_EQ(out, plain);
    }
}

// The 256-bit key a shorter one stands for: its bits, one 1 bit, then zeros; bits are numbered
// from the low bit of byte 0.
Key256 PaddedKey(const Key256 &Key, int KeyBits)
{
    Key256 padded{};
    // Rounds up to whole bytes: 100 bits copy 13 bytes, the last of which still holds 4 bits
    // beyond the key.
    std::memcpy(padded.data(), Key.data(), static_cast<size_t>(KeyBits + 7) / 8);
    // A full key gets no padding, and its index of 32 would lie past the end of the array.
    if (KeyBits < 256) {
        const int last = KeyBits / 8, used = KeyBits % 8;
        // Keeps the used low bits and sets the next one. For 100 bits, byte 12 keeps its low 4
        // bits and gains 0x10; for 128 the mask is 0 and byte 16 becomes 0x01.
        padded[last] = static_cast<uint8_t>((padded[last] & ((1 << used) - 1)) | (1 << used));
    }
    return padded;
}

TEST(Serpent, ShortKeyEqualsTheKeyPaddedWithOneBitThenZeros)
{
    std::mt19937 random(7);
    for (int keyBits : {0, 4, 64, 100, 128, 192, 255}) {
        SCOPED_TRACE(keyBits);
        // Random bits past the key length must be ignored.
        const Key256 key = RandomBytes<32>(random);
        const Key256 padded = PaddedKey(key, keyBits);
        SERPENT_SCHEDULE shortSchedule, fullSchedule;
        ASSERT_EQ(SerpentSetKey(key.data(), keyBits, &shortSchedule), 0);
        ASSERT_EQ(SerpentSetKey(padded.data(), 256, &fullSchedule), 0);
        // Comparing the whole schedule catches a difference in any round key, which a single block
        // would show only indirectly.
        EXPECT_EQ(std::memcmp(&shortSchedule, &fullSchedule, sizeof(SERPENT_SCHEDULE)), 0);

        const Block plain = RandomBytes<16>(random);
        Block fromShort, fromFull;
        SerpentEncrypt(plain.data(), fromShort.data(), &shortSchedule);
        SerpentEncrypt(plain.data(), fromFull.data(), &fullSchedule);
        EXPECT_EQ(fromShort, fromFull);
    }
}

TEST(Serpent, KeysOver256BitsAreRefusedAndBuildNothing)
{
    const uint8_t key[64] = {1, 2, 3};
    // 257 is the first length too long, and -1 checks that a negative length is refused as well.
    for (int keyBits : {257, 264, 384, 512, -1}) {
        SCOPED_TRACE(keyBits);
        const SERPENT_SCHEDULE before = PatternSchedule();
        SERPENT_SCHEDULE schedule = before;
        EXPECT_EQ(SerpentSetKey(key, keyBits, &schedule), -1);
        EXPECT_EQ(std::memcmp(&schedule, &before, sizeof(schedule)), 0);
    }
}

TEST(Serpent, DecryptInvertsEncryptOnRandomKeysAndBlocks)
{
    std::mt19937 random(11);
    for (int keyBits : {128, 192, 256}) {
        SCOPED_TRACE(keyBits);
        for (int trial = 0; trial < 100; ++trial) {
            const Key256 key = RandomBytes<32>(random);
            const Block plain = RandomBytes<16>(random);
            SERPENT_SCHEDULE schedule;
            ASSERT_EQ(SerpentSetKey(key.data(), keyBits, &schedule), 0);
            Block block = plain;
            // Input and output are the same buffer here and below, so the round trip also requires
            // both directions to work in place.
            SerpentEncrypt(block.data(), block.data(), &schedule);
            ASSERT_NE(block, plain);
            SerpentDecrypt(block.data(), block.data(), &schedule);
            ASSERT_EQ(block, plain);
        }
    }
}

} // namespace
