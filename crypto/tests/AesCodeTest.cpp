// The processor's AES instructions against the table code over random keys, IV seeds, sector
// numbers and lengths: each must give the other's bytes, or a volume written on one processor
// would not read on another.
#include "crypto/Aes.h"
#include "crypto/AesNi.h"
#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"
#include "crypto/Sha1.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using crypto_testing::RandomBytes;
using Bytes = std::vector<uint8_t>;

// Runs Transform on a copy of In with the given code, then puts the code found back.
template <typename Transform>
Bytes WithCode(AES_CODE Code, Bytes In, Transform Run)
{
    const AES_CODE before = GetAesCode();
    SetAesCode(Code);
    Run(In.data());
    SetAesCode(before);
    return In;
}

// Differential cases need both codes; a processor without the instructions has only one.
class BothAesCodes : public testing::Test {
protected:
    void SetUp() override
    {
        const AES_CODE before = GetAesCode();
        const bool hasBoth = SetAesCode(AesCodeInstructions) == AesCodeInstructions;
        SetAesCode(before);
        if (!hasBoth)
            GTEST_SKIP() << "the processor has no AES instructions";
    }

    // Both codes on the same input; the test fails at the first difference.
    template <typename Transform>
    void ExpectSameBytes(const Bytes &In, Transform Run)
    {
        ASSERT_EQ(WithCode(AesCodeInstructions, In, Run), WithCode(AesCodeTables, In, Run));
    }

    std::mt19937 random{20261219};
};

TEST_F(BothAesCodes, BlocksMatchOnRandomKeysOfEveryLength)
{
    for (int keyBits : {128, 192, 256}) {
        SCOPED_TRACE(keyBits);
        for (int trial = 0; trial < 100; ++trial) {
            const Bytes key = RandomBytes(random, 32), block = RandomBytes(random, AES_BLOCK_SIZE);
            AES_SCHEDULE encrypt, decrypt;
            ASSERT_EQ(AesSetEncryptKey(key.data(), keyBits, &encrypt), 0);
            ASSERT_EQ(AesSetDecryptKey(key.data(), keyBits, &decrypt), 0);
            ExpectSameBytes(block, [&](uint8_t *b) { AesEncryptBlock(b, b, &encrypt); });
            ExpectSameBytes(block, [&](uint8_t *b) { AesDecryptBlock(b, b, &decrypt); });
        }
    }
}

// Every length up to past three groups of eight blocks, so the group loop and the blocks
// after it both run, and the short remainder is left alone by both.
TEST_F(BothAesCodes, AesBuffersOfEveryLengthMatch)
{
    const Bytes key = RandomBytes(random, 32);
    Bytes schedule(GetCipherScheduleSize(CIPHER_AES));
    InitCipherKey(CIPHER_AES, key.data(), schedule.data());
    for (uint32_t length = 0; length <= 28 * AES_BLOCK_SIZE + 15; ++length) {
        SCOPED_TRACE(length);
        const Bytes data = RandomBytes(random, length);
        uint32_t iv[4], whitening[2];
        for (uint32_t &word : iv)
            word = static_cast<uint32_t>(random());
        for (uint32_t &word : whitening)
            word = static_cast<uint32_t>(random());
        ExpectSameBytes(data, [&](uint8_t *b) {
            EncryptBufferCbc(b, length, schedule.data(), iv, whitening, 0, CIPHER_AES);
        });
        ExpectSameBytes(data, [&](uint8_t *b) {
            DecryptBufferCbc(b, length, schedule.data(), iv, whitening, 0, CIPHER_AES);
        });
    }
}

// Runs of every count up to past three groups of eight sectors, from sector numbers that carry
// into the high word within a run: the instructions' groups of sectors side by side and the
// sectors after them must be what the table code writes one sector at a time, and decrypt back.
TEST_F(BothAesCodes, AesSectorRunsOfEveryCountMatch)
{
    const Bytes key = RandomBytes(random, MAX_CHAIN_KEY_SIZE), seed = RandomBytes(random, 32);
    Bytes schedules(MAX_CHAIN_SCHEDULE_SIZE);
    InitChainKeys(1, key.data(), schedules.data());
    for (uint32_t count = 0; count <= 3 * 8 + 7; ++count) {
        const uint64_t first = 0xFFFFFFFFull - count / 2;
        SCOPED_TRACE(std::to_string(count) + " sectors from " + std::to_string(first));
        const Bytes plain = RandomBytes(random, count * SECTOR_SIZE);
        auto encrypt = [&](uint8_t *b) { EncryptSectors(b, first, count, schedules.data(), seed.data(), 1); };
        auto decrypt = [&](uint8_t *b) { DecryptSectors(b, first, count, schedules.data(), seed.data(), 1); };
        ExpectSameBytes(plain, encrypt);
        const Bytes sealed = WithCode(AesCodeInstructions, plain, encrypt);
        ASSERT_EQ(WithCode(AesCodeTables, sealed, decrypt), plain);
    }
}

class BothAesCodesEveryChain : public BothAesCodes, public testing::WithParamInterface<int> {};

// Sector numbers anywhere in 64 bits, runs of one to nine sectors, and text that decrypts
// with the other code.
TEST_P(BothAesCodesEveryChain, SectorsMatchOnRandomKeysSeedsAndNumbers)
{
    const int chain = GetParam();
    for (int trial = 0; trial < 20; ++trial) {
        const Bytes key = RandomBytes(random, MAX_CHAIN_KEY_SIZE), seed = RandomBytes(random, 32);
        Bytes schedules(MAX_CHAIN_SCHEDULE_SIZE);
        InitChainKeys(chain, key.data(), schedules.data());
        const uint64_t first = (uint64_t(random()) << 32 | random()) >> (trial % 40);
        const uint32_t count = 1 + random() % 9;
        SCOPED_TRACE("sector " + std::to_string(first) + ", " + std::to_string(count) + " sectors");
        const Bytes plain = RandomBytes(random, count * SECTOR_SIZE);
        auto encrypt = [&](uint8_t *b) { EncryptSectors(b, first, count, schedules.data(), seed.data(), chain); };
        auto decrypt = [&](uint8_t *b) { DecryptSectors(b, first, count, schedules.data(), seed.data(), chain); };
        ExpectSameBytes(plain, encrypt);
        ExpectSameBytes(plain, decrypt);
        const Bytes sealed = WithCode(AesCodeInstructions, plain, encrypt);
        ASSERT_EQ(WithCode(AesCodeTables, sealed, decrypt), plain);
    }
}

// Where the processor has VAES the instructions decrypt two blocks at once, sixteen to a group;
// the one-block code takes what is left. Both must give the same bytes over every length around
// the groups, in place and into another buffer.
TEST_F(BothAesCodes, WideAndOneBlockDecryptionMatch)
{
    if (!AesNiSetWideDecryption(true))
        GTEST_SKIP() << "the processor has no VAES";
    const Bytes key = RandomBytes(random, 32);
    AES_SCHEDULE schedule;
    ASSERT_EQ(AesSetDecryptKey(key.data(), 32, &schedule), 0);
    uint32_t iv[4], whitening[2];
    for (uint32_t &word : iv)
        word = static_cast<uint32_t>(random());
    for (uint32_t &word : whitening)
        word = static_cast<uint32_t>(random());
    for (uint32_t blocks = 1; blocks <= 3 * 16 + 9; ++blocks) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        const Bytes sealed = RandomBytes(random, blocks * AES_BLOCK_SIZE);
        auto decrypt = [&](bool wide, bool inPlace) {
            AesNiSetWideDecryption(wide);
            Bytes source = sealed, out(sealed.size() + AES_BLOCK_SIZE, 0x5A);
            if (inPlace) {
                AesNiDecryptCbc(source.data(), blocks, &schedule, iv, whitening);
                std::copy(source.begin(), source.end(), out.begin());
            } else {
                AesNiDecryptCbcTo(source.data(), out.data(), blocks, &schedule, iv, whitening);
                EXPECT_EQ(source, sealed) << "the ciphertext is left as it was";
            }
            AesNiSetWideDecryption(true);
            return out;
        };
        const Bytes expected = decrypt(false, true);
        EXPECT_EQ(decrypt(true, true), expected);
        EXPECT_EQ(decrypt(true, false), expected);
        EXPECT_EQ(decrypt(false, false), expected);
    }
}

// The driver decrypts a read from its bounce buffer straight into the caller's: on either code
// that must give the bytes of decrypting in place, leave the ciphertext as it was and write
// nothing past the sectors asked for.
TEST_P(BothAesCodesEveryChain, DecryptingIntoAnotherBufferGivesTheInPlaceBytes)
{
    const int chain = GetParam();
    const Bytes key = RandomBytes(random, MAX_CHAIN_KEY_SIZE), seed = RandomBytes(random, 32);
    Bytes schedules(MAX_CHAIN_SCHEDULE_SIZE);
    InitChainKeys(chain, key.data(), schedules.data());
    for (AES_CODE code : {AesCodeInstructions, AesCodeTables}) {
        for (uint32_t count : {1u, 7u, 9u}) {
            SCOPED_TRACE(std::string(code == AesCodeInstructions ? "instructions, " : "tables, ") +
                         std::to_string(count) + " sectors");
            const uint64_t first = uint64_t(random()) << 32 | random();
            const Bytes sealed = RandomBytes(random, count * SECTOR_SIZE);
            const Bytes inPlace = WithCode(code, sealed, [&](uint8_t *b) {
                DecryptSectors(b, first, count, schedules.data(), seed.data(), chain);
            });
            Bytes source = sealed;
            Bytes out((count + 1) * SECTOR_SIZE, 0xA5);
            WithCode(code, Bytes{}, [&](uint8_t *) {
                DecryptSectorsTo(source.data(), out.data(), first, count, schedules.data(), seed.data(), chain);
            });
            EXPECT_EQ(Bytes(out.begin(), out.begin() + count * SECTOR_SIZE), inPlace);
            EXPECT_EQ(source, sealed);
            EXPECT_EQ(Bytes(out.begin() + count * SECTOR_SIZE, out.end()), Bytes(SECTOR_SIZE, 0xA5));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, BothAesCodesEveryChain, testing::Range(1, 14));

std::string Sha1Hex(const Bytes &Data)
{
    SHA1_CONTEXT context;
    uint8_t digest[SHA1_DIGEST_SIZE];
    Sha1Init(&context);
    Sha1Update(&context, Data.data(), Data.size());
    Sha1Final(digest, &context);
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

struct StoredSectors {
    int chain;
    const char *sha1;
};

// Four sectors from sector 2^32 + 5 of every chain under a fixed key, seed and text, as the
// table code wrote them before the processor's instructions came in. Run with either code.
const StoredSectors StoredDigests[] = {
    {1, "ce9fbc6d042e8520710027b40ba785be9e2b0c4b"},
    {2, "cb79cbcbe4ec953a26f5addadbaa16ea5251b317"},
    {3, "ba8d43cbe858b35833badd6b914d0d66b201013d"},
    {4, "1919cd5b6685a71ec51d0b3ecbbb35f4de7be57d"},
    {5, "0f9e1e5fdf7115b4faa2f5b1c870645fe06cb771"},
    {6, "65cf792244d60aa7e61b4e89055069d61b32357b"},
    {7, "3d7994b663439a51cb4924b42e44114ea7eea735"},
    {8, "2bf25d0e8bd27f439eef97eaa5e251dd325db397"},
    {9, "a8b25bb029429d0df84501bcb35f007bf156f5c7"},
    {10, "93218e3d0bada9bdaa15bf4883678671d12fc86e"},
    {11, "53ce33a08257b8c31279babffa5751479ac40974"},
    {12, "9dca198cc25bc4ff5e9a149d593a2d056ee400fa"},
    {13, "e7d82afe38a89a7cdadde1204ba3d668271b704a"},
};

TEST(AesCode, SectorsWrittenBeforeReadTheSame)
{
    for (const StoredSectors &stored : StoredDigests) {
        SCOPED_TRACE(stored.chain);
        Bytes key(MAX_CHAIN_KEY_SIZE), seed(32), data(4 * SECTOR_SIZE), schedules(MAX_CHAIN_SCHEDULE_SIZE);
        for (size_t i = 0; i < key.size(); i++)
            key[i] = static_cast<uint8_t>(7 * i + 1);
        for (size_t i = 0; i < seed.size(); i++)
            seed[i] = static_cast<uint8_t>(0xC3 ^ (5 * i));
        for (size_t i = 0; i < data.size(); i++)
            data[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
        const Bytes plain = data;
        InitChainKeys(stored.chain, key.data(), schedules.data());
        EncryptSectors(data.data(), (1ULL << 32) + 5, 4, schedules.data(), seed.data(), stored.chain);
        EXPECT_EQ(Sha1Hex(data), stored.sha1);
        DecryptSectors(data.data(), (1ULL << 32) + 5, 4, schedules.data(), seed.data(), stored.chain);
        EXPECT_EQ(data, plain);
    }
}

} // namespace
