/*
 * Pins the cipher and chain tables to literal values, then checks key setup and block encryption
 * built on them. The sizes in the first test reappear later as offsets, because a chain stores its
 * ciphers' schedules back to back and takes their keys the same way. A changed key or schedule
 * size therefore also moves the offsets in the chain key test. Single ciphers are checked with
 * fixed vectors and against OpenSSL, and unknown ids must leave all buffers alone.
 */
#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"

#include <openssl/blowfish.h>
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Block8 = std::array<uint8_t, 8>;

// Returns a new zeroed buffer on each call, sized for the largest chain. The unknown-id test
// relies on the zeros when it compares a used buffer with a new one.
std::vector<uint8_t> Schedule()
{
    return std::vector<uint8_t>(MAX_CHAIN_SCHEDULE_SIZE, 0);
}

TEST(CipherTable, RowsMatchTheCiphersTheDriverReads)
{
    struct Row {
        uint32_t id;
        const char *name;
        uint32_t block, key, schedule;
    };
    // The rows must stay in the table's storage order, because the loop also compares by index.
    // DES counts 7 key bytes and Triple DES 21, the 56 effective bits per key, although key setup
    // reads 8 bytes per key with the parity bits included.
    const Row rows[] = {
        {CIPHER_AES, "AES", 16, 32, 488},       {CIPHER_BLOWFISH, "Blowfish", 8, 56, 4168},
        {CIPHER_CAST5, "CAST5", 8, 16, 132},    {CIPHER_DES, "DES", 8, 7, 128},
        {CIPHER_SERPENT, "Serpent", 16, 32, 560}, {CIPHER_TRIPLE_DES, "Triple DES", 8, 21, 384},
        {CIPHER_TWOFISH, "Twofish", 16, 32, 4288},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // Stored alphabetically by name; found by id.
        EXPECT_EQ(CipherTable[i].CipherId, rows[i].id);
        const CipherDescriptor *d = GetCipherDescriptor(rows[i].id);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->Name, rows[i].name);
        EXPECT_EQ(GetCipherBlockSize(rows[i].id), rows[i].block);
        EXPECT_EQ(GetCipherKeySize(rows[i].id), rows[i].key);
        EXPECT_EQ(GetCipherScheduleSize(rows[i].id), rows[i].schedule);
    }
    // A row with id 0 ends the table, so 0 can never be a real cipher id.
    EXPECT_EQ(CipherTable[std::size(rows)].CipherId, 0u);
    EXPECT_EQ(GetCipherDescriptor(0), nullptr);
    EXPECT_EQ(GetCipherDescriptor(8), nullptr);
}

TEST(ChainTable, WalkersFollowTheRows)
{
    // Chains are numbered from 1 to 13, and 0 means there is no further chain.
    EXPECT_EQ(GetFirstChain(), 1);
    EXPECT_EQ(GetNextChain(6), 7);
    EXPECT_EQ(GetNextChain(13), 0);
    // Chain 8 runs Serpent, Blowfish, AES. Asking for a neighbour past either end gives 0, and so
    // does asking about Twofish, which is not in the chain.
    EXPECT_EQ(GetPrevChainCipher(8, CIPHER_SERPENT), 0u);
    EXPECT_EQ(GetNextChainCipher(8, CIPHER_BLOWFISH), static_cast<uint32_t>(CIPHER_AES));
    EXPECT_EQ(GetPrevChainCipher(8, CIPHER_AES), static_cast<uint32_t>(CIPHER_BLOWFISH));
    EXPECT_EQ(GetNextChainCipher(8, CIPHER_TWOFISH), 0u);
    EXPECT_EQ(GetLastChainCipher(12), static_cast<uint32_t>(CIPHER_SERPENT));
    EXPECT_EQ(GetFirstChainCipher(0), 0u);
    EXPECT_EQ(GetFirstChainCipher(14), 0u);
    // Chain 8 has the longest key: 32 for Serpent, 56 for Blowfish and 32 for AES make 120 bytes.
    EXPECT_EQ(GetMaxChainKeySize(), 120u);
    EXPECT_EQ(GetChainKeySize(8), 120u);
    // The sum is 488 for AES, 560 for Serpent and 4288 for Twofish; the order of the ciphers does
    // not change it.
    EXPECT_EQ(GetChainScheduleSize(10), 5336u);
    EXPECT_EQ(GetChainScheduleSize(12), 5336u);

    int count = 0;
    for (int chain = GetFirstChain(); chain != 0; chain = GetNextChain(chain)) {
        count++;
        EXPECT_LE(GetChainScheduleSize(chain), static_cast<uint32_t>(MAX_CHAIN_SCHEDULE_SIZE));
        // An outer CBC chain may hold only ciphers with 16-byte blocks. Chain 8 contains Blowfish
        // with its 8-byte block, so giving it this mode would fail here.
        if (GetChainMode(chain) == CHAIN_MODE_OUTER_CBC) {
            for (uint32_t c = GetFirstChainCipher(chain); c != 0; c = GetNextChainCipher(chain, c))
                EXPECT_EQ(GetCipherBlockSize(c), 16u) << "chain " << chain;
        }
    }
    EXPECT_EQ(count, 13);
}

TEST(ChainKeys, SchedulesFollowEachOtherInChainOrder)
{
    std::vector<uint8_t> key(MAX_CHAIN_KEY_SIZE);
    // As 37 is odd, the bytes do not repeat within 256 positions, so a cipher keyed from the wrong
    // offset would get a different key.
    for (size_t i = 0; i < key.size(); i++)
        key[i] = static_cast<uint8_t>(i * 37 + 1);
    auto chained = Schedule();
    InitChainKeys(8, key.data(), chained.data());

    // Each cipher is also keyed alone from its own part of the key. The key offsets are 0, 32 and
    // 32 + 56 = 88; the schedule offsets are 0, 560 and 560 + 4168 = 4728.
    auto alone = Schedule();
    InitCipherKey(CIPHER_SERPENT, key.data(), alone.data());
    EXPECT_EQ(memcmp(chained.data(), alone.data(), 560), 0);
    InitCipherKey(CIPHER_BLOWFISH, key.data() + 32, alone.data());
    EXPECT_EQ(memcmp(chained.data() + 560, alone.data(), 4168), 0);
    InitCipherKey(CIPHER_AES, key.data() + 88, alone.data());
    EXPECT_EQ(memcmp(chained.data() + 4728, alone.data(), 488), 0);
}

TEST(ChainKeys, TripleDesTakesThreeWholeDesKeys)
{
    std::vector<uint8_t> key(24);
    for (size_t i = 0; i < key.size(); i++)
        key[i] = static_cast<uint8_t>(0xA5 ^ (i * 11));
    auto schedules = Schedule();
    InitChainKeys(5, key.data(), schedules.data());
    // Part 2, for example, takes key bytes 16 to 23 and has its schedule at byte 256. The
    // schedules must match OpenSSL's in memory layout, not just in effect.
    for (int part = 0; part < 3; part++) {
        DES_cblock k;
        memcpy(k, key.data() + 8 * part, 8);
        DES_key_schedule expected;
        // The unchecked call is needed because the patterned key does not have correct DES parity.
        DES_set_key_unchecked(&k, &expected);
        EXPECT_EQ(memcmp(schedules.data() + 128 * part, &expected, sizeof(expected)), 0) << part;
    }
}

struct BlockVector {
    uint32_t cipher;
    std::vector<uint8_t> key;
    Block8 plain, cipherText;
};

// Key setup is given no key length and Blowfish takes 56 bytes, so a shorter published key has to
// be written out in full: 8 bytes times 7.
std::vector<uint8_t> Repeat(const std::vector<uint8_t> &part, size_t times)
{
    std::vector<uint8_t> whole;
    for (size_t i = 0; i < times; i++)
        whole.insert(whole.end(), part.begin(), part.end());
    return whole;
}

TEST(EightByteCiphers, PublishedVectors)
{
    const std::vector<uint8_t> bfKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const BlockVector vectors[] = {
        // Blowfish works on little-endian halves: the published big-endian vector applies with
        // the bytes of each half reversed. An 8-byte key repeated to 56 bytes is the same key.
        {CIPHER_BLOWFISH, Repeat(bfKey, 7),
         {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
         {0x80, 0xC3, 0xF9, 0x61, 0x96, 0xB0, 0x81, 0x22}},
        {CIPHER_BLOWFISH, std::vector<uint8_t>(56, 0),
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61}},
        // RFC 2144, B.1, 128-bit key.
        {CIPHER_CAST5,
         {0x01, 0x23, 0x45, 0x67, 0x12, 0x34, 0x56, 0x78, 0x23, 0x45, 0x67, 0x89, 0x34, 0x56, 0x78, 0x9A},
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         {0x23, 0x8B, 0x4F, 0xE5, 0x84, 0x7E, 0x44, 0xB2}},
        {CIPHER_DES,
         {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}},
        // Keying option 1: three independent keys, encrypt-decrypt-encrypt.
        {CIPHER_TRIPLE_DES,
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01,
          0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23},
         {0x54, 0x68, 0x65, 0x20, 0x71, 0x75, 0x66, 0x63},
         {0xA8, 0x26, 0xFD, 0x8C, 0xE5, 0x3B, 0x85, 0x5F}},
    };
    for (const BlockVector &v : vectors) {
        auto schedule = Schedule();
        InitCipherKey(v.cipher, v.key.data(), schedule.data());
        Block8 block = v.plain;
        EncipherBlock(v.cipher, block.data(), schedule.data());
        EXPECT_EQ(block, v.cipherText) << "cipher " << v.cipher;
        // Decrypts the block just produced, in place and with the same schedule, so a single key
        // setup must serve both directions.
        DecipherBlock(v.cipher, block.data(), schedule.data());
        EXPECT_EQ(block, v.plain) << "cipher " << v.cipher;
    }
}

TEST(EightByteCiphers, BlowfishHalvesAreTheLibraryBlockWithBytesReversed)
{
    std::vector<uint8_t> key(56);
    for (size_t i = 0; i < key.size(); i++)
        key[i] = static_cast<uint8_t>(i * 5 + 3);
    auto schedule = Schedule();
    InitCipherKey(CIPHER_BLOWFISH, key.data(), schedule.data());
    BF_KEY reference;
    BF_set_key(&reference, 56, key.data());

    Block8 ours = {1, 2, 3, 4, 5, 6, 7, 8};
    // Each 4-byte half is reversed by itself and the halves keep their places, so 1 2 3 4 becomes
    // 4 3 2 1. The library's output is turned back the same way before comparing.
    Block8 swapped = {4, 3, 2, 1, 8, 7, 6, 5};
    Block8 out;
    EncipherBlock(CIPHER_BLOWFISH, ours.data(), schedule.data());
    BF_ecb_encrypt(swapped.data(), out.data(), &reference, BF_ENCRYPT);
    const Block8 expected = {out[3], out[2], out[1], out[0], out[7], out[6], out[5], out[4]};
    EXPECT_EQ(ours, expected);
}

TEST(Ciphers, UnknownIdsDoNothing)
{
    auto schedule = Schedule();
    std::vector<uint8_t> key(64, 0x77);
    for (uint32_t id : {0u, 8u, 99u, 0xFFFFFFFFu}) {
        InitCipherKey(id, key.data(), schedule.data());
        // The buffer is carried over from one id to the next, so it must still be all zero after
        // each of them.
        EXPECT_EQ(schedule, Schedule());
        // Sixteen bytes is the larger of the two block sizes, so a write by any of the ciphers
        // would land inside the compared area.
        std::array<uint8_t, 16> block{}, before{};
        block.fill(0x3C);
        before = block;
        EncipherBlock(id, block.data(), schedule.data());
        DecipherBlock(id, block.data(), schedule.data());
        EXPECT_EQ(block, before);
    }
}

} // namespace
