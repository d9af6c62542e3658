/*
 * Tests how cipher chains are applied to sectors and header buffers: round trips for each chain
 * from 1 to 13, and exact comparisons with CBC built here from single block calls. ChainKeys
 * supplies repeatable key schedules and an IV seed for one chain. From that seed and the sector
 * number InitSectorIv derives the IV and two whitening words, which both the library calls and the
 * hand-written loops depend on. The comparisons tell apart chains that run one cipher over the
 * whole sector before the next from chains that run every cipher on a block before moving on.
 */
#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"
#include "crypto/Crc32.h"
#include "crypto/Modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Each call starts its own generator, so equal length and seed give equal bytes, whatever ran
// before.
std::vector<uint8_t> RandomBytes(size_t length, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(length);
    for (auto &b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

// Key material, schedules and IV seed of one chain.
struct ChainKeys {
    // The IV seed is drawn with seed + 100, so it does not repeat the key bytes. The body needs
    // the key filled and the schedule buffer at full size, which the member initialisers have done
    // by then.
    explicit ChainKeys(int chain, unsigned seed = 1)
        : chain(chain), key(RandomBytes(MAX_CHAIN_KEY_SIZE + 8, seed)), seedBytes(RandomBytes(32, seed + 100)),
          schedules(MAX_CHAIN_SCHEDULE_SIZE)
    {
        InitChainKeys(chain, key.data(), schedules.data());
    }
    int chain;
    std::vector<uint8_t> key, seedBytes, schedules;
};

// The parameter is the chain id.
class EveryChain : public ::testing::TestWithParam<int> {};

TEST_P(EveryChain, DecryptingUndoesEncryptingAtAnySectorNumber)
{
    ChainKeys keys(GetParam());
    // The last two numbers do not fit in 32 bits, so the high word takes part. Cut to unsigned,
    // the three become the seeds 1, 0 and 7, which gives each round its own data.
    for (uint64_t first : {1ULL, 1ULL << 32, (1ULL << 32) + 7}) {
        const auto plain = RandomBytes(4 * SECTOR_SIZE, static_cast<unsigned>(first));
        auto data = plain;
        EncryptSectors(data.data(), first, 4, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
        EXPECT_NE(data, plain);
        DecryptSectors(data.data(), first, 4, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
        EXPECT_EQ(data, plain) << "first sector " << first;
    }
}

TEST_P(EveryChain, EqualSectorsEncryptApartByNumberAndSeed)
{
    ChainKeys keys(GetParam());
    ChainKeys otherSeed(GetParam(), 2);
    // Sharing the schedules leaves the IV seed as the sole difference between the two, so
    // at1OtherSeed can differ from at1 only through it.
    otherSeed.schedules = keys.schedules;
    std::vector<uint8_t> sector(SECTOR_SIZE, 0x5A);
    auto at1 = sector, at2 = sector, at1OtherSeed = sector, atHigh = sector, atZero = sector;
    EncryptSectors(at1.data(), 1, 1, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
    EncryptSectors(at2.data(), 2, 1, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
    EncryptSectors(atZero.data(), 0, 1, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
    // Sector 0 and sector 1 << 32 have the same low word, 0, so their ciphertexts differ only if
    // the high word is used.
    EncryptSectors(atHigh.data(), 1ULL << 32, 1, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
    EncryptSectors(at1OtherSeed.data(), 1, 1, keys.schedules.data(), otherSeed.seedBytes.data(), keys.chain);
    EXPECT_NE(at1, at2);
    EXPECT_NE(atZero, atHigh) << "the high word of the sector number must count";
    EXPECT_NE(at1, at1OtherSeed);
}

TEST_P(EveryChain, SectorsOfOneBufferAreThoseEncryptedAlone)
{
    ChainKeys keys(GetParam());
    const auto plain = RandomBytes(3 * SECTOR_SIZE, 9);
    auto whole = plain;
    // The three sectors are numbered 41, 42 and 43. Encrypting each alone under its number must
    // give the same bytes, which shows that chaining starts afresh at each sector and the number
    // goes up by one.
    EncryptSectors(whole.data(), 41, 3, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
    for (int i = 0; i < 3; i++) {
        std::vector<uint8_t> one(plain.begin() + i * SECTOR_SIZE, plain.begin() + (i + 1) * SECTOR_SIZE);
        EncryptSectors(one.data(), 41 + i, 1, keys.schedules.data(), keys.seedBytes.data(), keys.chain);
        EXPECT_EQ(memcmp(one.data(), whole.data() + i * SECTOR_SIZE, SECTOR_SIZE), 0) << i;
    }
}

TEST_P(EveryChain, HeaderBufferRoundTrips)
{
    ChainKeys keys(GetParam());
    // Both calls must get the same IV and whitening, or the data does not come back. The 448 bytes
    // are 28 blocks of 16 or 56 of 8, so no remainder is left at either size.
    uint32_t iv[4] = {1, 2, 3, 4}, whitening[2] = {0xDEADBEEF, 0x01234567};
    const auto plain = RandomBytes(448, 3);
    auto data = plain;
    EncryptHeaderBuffer(data.data(), 448, keys.schedules.data(), iv, whitening, keys.chain);
    EXPECT_NE(data, plain);
    DecryptHeaderBuffer(data.data(), 448, keys.schedules.data(), iv, whitening, keys.chain);
    EXPECT_EQ(data, plain);
}

// The end of Range is exclusive, so this runs chains 1 to 13.
INSTANTIATE_TEST_SUITE_P(Chains, EveryChain, ::testing::Range(1, 14));

// CBC with whitening written out from the block functions alone.
std::vector<uint8_t> ReferenceCbc(std::vector<uint8_t> data, uint32_t cipher, const uint8_t *schedule,
                                  const uint32_t *iv, const uint32_t *whitening)
{
    // Two words for an 8-byte block, four for a 16-byte one; the IV is read to the same length.
    const uint32_t words = GetCipherBlockSize(cipher) / 4;
    uint32_t chaining[4];
    memcpy(chaining, iv, 4 * words);
    // Stops before a block that would not fit, so trailing bytes stay as they were.
    for (size_t at = 0; at + 4 * words <= data.size(); at += 4 * words) {
        uint32_t block[4];
        memcpy(block, data.data() + at, 4 * words);
        for (uint32_t i = 0; i < words; i++)
            block[i] ^= chaining[i];
        EncipherBlock(cipher, reinterpret_cast<uint8_t *>(block), schedule);
        // The chaining value is taken before whitening. Saving it after the next loop would change
        // every block but the first.
        memcpy(chaining, block, 4 * words);
        // Only two whitening words exist, so a 16-byte block uses them as 0, 1, 0, 1.
        for (uint32_t i = 0; i < words; i++)
            block[i] ^= whitening[i % 2];
        memcpy(data.data() + at, block, 4 * words);
    }
    return data;
}

TEST(SectorModes, InnerChainIsBlowfishCbcThenAesCbc)
{
    ChainKeys keys(7);
    const auto plain = RandomBytes(SECTOR_SIZE, 5);
    auto chained = plain;
    EncryptSectors(chained.data(), 5, 1, keys.schedules.data(), keys.seedBytes.data(), 7);

    uint32_t iv8[4], w8[2], iv16[4], w16[2];
    // Each layer has its own IV and whitening: the seed and sector number are the same, but the
    // derivation depends on the block size.
    InitSectorIv(keys.seedBytes.data(), 5, 8, iv8, w8);
    InitSectorIv(keys.seedBytes.data(), 5, 16, iv16, w16);
    auto layered = ReferenceCbc(plain, CIPHER_BLOWFISH, keys.schedules.data(), iv8, w8);
    // A chain's schedules share one buffer. In chain 7 Blowfish's starts at byte 0 and the AES one
    // at byte 4168, and this layer takes the whole Blowfish output as its input.
    layered = ReferenceCbc(layered, CIPHER_AES, keys.schedules.data() + 4168, iv16, w16);
    EXPECT_EQ(chained, layered);

    // The same two layers through the library's buffer call, once per cipher and in place, so the
    // order of the calls matters.
    auto singleCalls = plain;
    EncryptBufferCbc(singleCalls.data(), SECTOR_SIZE, keys.schedules.data(), iv8, w8, 0, CIPHER_BLOWFISH);
    EncryptBufferCbc(singleCalls.data(), SECTOR_SIZE, keys.schedules.data() + 4168, iv16, w16, 0, CIPHER_AES);
    EXPECT_EQ(chained, singleCalls);
}

TEST(SectorModes, OuterChainPassesEachBlockThroughEveryCipher)
{
    ChainKeys keys(9);
    const auto plain = RandomBytes(SECTOR_SIZE, 6);
    auto chained = plain;
    EncryptSectors(chained.data(), 77, 1, keys.schedules.data(), keys.seedBytes.data(), 9);

    uint32_t iv[4], w[2];
    InitSectorIv(keys.seedBytes.data(), 77, 16, iv, w);
    auto expected = plain;
    uint32_t chaining[4];
    // One IV serves the whole chain, because there is a single CBC around both ciphers and not one
    // for each.
    memcpy(chaining, iv, 16);
    for (size_t at = 0; at < expected.size(); at += 16) {
        uint32_t block[4];
        memcpy(block, expected.data() + at, 16);
        for (int i = 0; i < 4; i++)
            block[i] ^= chaining[i];
        EncipherBlock(CIPHER_TWOFISH, reinterpret_cast<uint8_t *>(block), keys.schedules.data());
        // AES works on the block Twofish has just produced, with its schedule at byte 4288 in this
        // chain. Only the result of both is chained and whitened.
        EncipherBlock(CIPHER_AES, reinterpret_cast<uint8_t *>(block), keys.schedules.data() + 4288);
        memcpy(chaining, block, 16);
        for (int i = 0; i < 4; i++)
            block[i] ^= w[i % 2];
        memcpy(expected.data() + at, block, 16);
    }
    EXPECT_EQ(chained, expected);
}

TEST(SectorModes, SingleCipherCbcMatchesTheReference)
{
    for (int chain = 1; chain <= 6; chain++) {
        ChainKeys keys(chain);
        // Chains 1 to 6 are compared with one cipher alone, so the first cipher of each must be
        // its only one.
        uint32_t cipher = GetFirstChainCipher(chain);
        const auto plain = RandomBytes(SECTOR_SIZE, 8);
        auto data = plain;
        EncryptSectors(data.data(), 3, 1, keys.schedules.data(), keys.seedBytes.data(), chain);
        uint32_t iv[4], w[2];
        InitSectorIv(keys.seedBytes.data(), 3, GetCipherBlockSize(cipher), iv, w);
        EXPECT_EQ(data, ReferenceCbc(plain, cipher, keys.schedules.data(), iv, w)) << "chain " << chain;
    }
}

TEST(SectorIv, DerivesFromSeedAndBothHalvesOfTheNumber)
{
    uint8_t seed[32];
    for (int i = 0; i < 32; i++)
        seed[i] = static_cast<uint8_t>(i);
    // Reads seed word i as little-endian: the bytes 0, 1, 2, 3 give word(0) = 0x03020100.
    auto word = [&](int i) { return static_cast<uint32_t>(seed[4 * i] | seed[4 * i + 1] << 8 | seed[4 * i + 2] << 16 | seed[4 * i + 3] << 24); };
    // The halves differ, low 5 and high 3, so a swap would show. For example, iv[0] is 0x03020100
    // ^ 5 = 0x03020105.
    const uint64_t number = (3ULL << 32) | 5;
    uint32_t iv[4], w[2];

    InitSectorIv(seed, number, 16, iv, w);
    EXPECT_EQ(iv[0], word(0) ^ 5);
    EXPECT_EQ(iv[1], word(1) ^ 3);
    EXPECT_EQ(iv[2], word(2) ^ 5);
    EXPECT_EQ(iv[3], word(3) ^ 3);
    EXPECT_EQ(w[0], Crc32Word(word(4) ^ 5) ^ Crc32Word(word(7) ^ 3));
    EXPECT_EQ(w[1], Crc32Word(word(5) ^ 3) ^ Crc32Word(word(6) ^ 5));

    // With 8-byte blocks the IV needs only words 0 and 1, and the whitening comes from words 2 to
    // 5 instead of 4 to 7. The other two IV words are not checked.
    InitSectorIv(seed, number, 8, iv, w);
    EXPECT_EQ(iv[0], word(0) ^ 5);
    EXPECT_EQ(iv[1], word(1) ^ 3);
    EXPECT_EQ(w[0], Crc32Word(word(5) ^ 3) ^ Crc32Word(word(2) ^ 5));
    EXPECT_EQ(w[1], Crc32Word(word(4) ^ 5) ^ Crc32Word(word(3) ^ 3));
}

TEST(BufferCbc, LeavesARemainderShorterThanABlock)
{
    ChainKeys keys(1);
    uint32_t iv[4] = {}, w[2] = {};
    const auto plain = RandomBytes(40, 4);
    auto data = plain;
    // 40 bytes hold two AES blocks and 8 bytes over: the first 32 must change and the last 8 must
    // not.
    EncryptBufferCbc(data.data(), 40, keys.schedules.data(), iv, w, 0, CIPHER_AES);
    EXPECT_NE(memcmp(data.data(), plain.data(), 32), 0);
    EXPECT_EQ(memcmp(data.data() + 32, plain.data() + 32, 8), 0);

    auto tiny = plain;
    // One byte short of a block, so nothing at all is encrypted.
    EncryptBufferCbc(tiny.data(), 15, keys.schedules.data(), iv, w, 0, CIPHER_AES);
    EXPECT_EQ(tiny, plain);
}

TEST(SectorModes, ChainsOutsideTheTableLeaveTheBufferAlone)
{
    ChainKeys keys(1);
    const auto plain = RandomBytes(SECTOR_SIZE, 12);
    // 0 and 14 are the nearest ids on either side of the valid range 1 to 13.
    for (int chain : {0, 14, -1, 1000}) {
        auto data = plain;
        EncryptSectors(data.data(), 1, 1, keys.schedules.data(), keys.seedBytes.data(), chain);
        DecryptSectors(data.data(), 1, 1, keys.schedules.data(), keys.seedBytes.data(), chain);
        EXPECT_EQ(data, plain) << chain;
    }
}

} // namespace
