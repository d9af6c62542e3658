/*
 * Checks AES key setup and the single-block encrypt and decrypt calls against the FIPS-197 vectors
 * and against OpenSSL. Encryption and decryption each need a schedule built by their own setup
 * call, and the matching schedule must go to the block call. Setup and block calls report 0 on
 * success and -1 on refusal. The refusal tests fill the target with a pattern beforehand, since
 * the return code alone would not show a partial write.
 */
#include "crypto/Aes.h"

#include "TestBytes.h"

#include <openssl/aes.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using crypto_testing::BlockFromHex;
using crypto_testing::FromHex;
using Block = std::array<uint8_t, AES_BLOCK_SIZE>;

// A schedule filled with a pattern, so that a refused call can be seen to have left it alone.
AES_SCHEDULE PatternSchedule()
{
    AES_SCHEDULE schedule;
    std::memset(&schedule, 0xA5, sizeof(schedule));
    return schedule;
}

// Compares the raw bytes of the whole struct, so a write to any field shows up, not just one to
// Rounds.
bool SameSchedule(const AES_SCHEDULE &A, const AES_SCHEDULE &B)
{
    return std::memcmp(&A, &B, sizeof(A)) == 0;
}

struct KnownAnswer {
    const char *name;
    int keyBytes;
    uint32_t rounds;
    const char *key, *plain, *cipher;
};

// FIPS-197 appendix C.1, C.2 and C.3.
const KnownAnswer Fips197Vectors[] = {
    {"C1_Aes128", 16, 10, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C2_Aes192", 24, 12, "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C3_Aes256", 32, 14, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

enum class LengthUnit { Bytes, Bits };

class AesKnownAnswer : public testing::TestWithParam<std::tuple<KnownAnswer, LengthUnit>> {
protected:
    // Key setup accepts a length in bytes or in bits. The two sets do not overlap: 16, 24 and 32
    // are bytes, 128, 192 and 256 are bits, so the number alone settles the unit.
    int KeyLength() const
    {
        const auto &[vector, unit] = GetParam();
        return unit == LengthUnit::Bytes ? vector.keyBytes : 8 * vector.keyBytes;
    }
};

TEST_P(AesKnownAnswer, EncryptsAndDecryptsTheVector)
{
    const KnownAnswer &vector = std::get<0>(GetParam());
    const std::vector<uint8_t> key = FromHex(vector.key);
    const Block plain = BlockFromHex<AES_BLOCK_SIZE>(vector.plain);
    const Block cipher = BlockFromHex<AES_BLOCK_SIZE>(vector.cipher);
    AES_SCHEDULE encrypt, decrypt;
    ASSERT_EQ(AesSetEncryptKey(key.data(), KeyLength(), &encrypt), 0);
    ASSERT_EQ(AesSetDecryptKey(key.data(), KeyLength(), &decrypt), 0);
    EXPECT_EQ(encrypt.Rounds, vector.rounds);
    EXPECT_EQ(decrypt.Rounds, vector.rounds);

    Block out{};
    ASSERT_EQ(AesEncryptBlock(plain.data(), out.data(), &encrypt), 0);
    EXPECT_EQ(out, cipher);
    // The buffer still holds the ciphertext from the step before, so a decrypt call that wrote
    // nothing would fail the next comparison.
    ASSERT_EQ(AesDecryptBlock(cipher.data(), out.data(), &decrypt), 0);
    EXPECT_EQ(out, plain);
}

// Three vectors times two units give six tests. GoogleTest requires the generated names to be
// unique and free of spaces and dashes, which is why the unit is appended, as in C1_Aes128_Bytes.
INSTANTIATE_TEST_SUITE_P(Fips197, AesKnownAnswer,
                         testing::Combine(testing::ValuesIn(Fips197Vectors),
                                          testing::Values(LengthUnit::Bytes, LengthUnit::Bits)),
                         [](const auto &Info) {
                             return std::string(std::get<0>(Info.param).name) +
                                    (std::get<1>(Info.param) == LengthUnit::Bytes ? "_Bytes" : "_Bits");
                         });

TEST(Aes, OtherKeyLengthsAreRefusedAndBuildNothing)
{
    const uint8_t key[64] = {1, 2, 3};
    // The list holds neighbours of the accepted lengths, such as 15 and 17 or 127 and 129, larger
    // multiples such as 48 and 384, and negated valid lengths.
    for (int length : {0, 1, 8, 15, 17, 23, 25, 31, 33, 48, 64, 127, 129, 191, 193, 255, 257, 384, 512, -16,
                       -128}) {
        SCOPED_TRACE(length);
        const AES_SCHEDULE before = PatternSchedule();
        AES_SCHEDULE schedule = before;
        EXPECT_EQ(AesSetEncryptKey(key, length, &schedule), -1);
        EXPECT_TRUE(SameSchedule(schedule, before));
        EXPECT_EQ(AesSetDecryptKey(key, length, &schedule), -1);
        EXPECT_TRUE(SameSchedule(schedule, before));
    }
}

TEST(Aes, DamagedRoundCountIsRefusedWithoutTouchingTheOutput)
{
    const uint8_t key[32] = {};
    const Block in{};
    // These are values around the valid counts 10, 12 and 14, plus zero and the largest 32-bit
    // value.
    for (uint32_t rounds : {0u, 1u, 9u, 11u, 13u, 15u, 16u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(rounds);
        AES_SCHEDULE encrypt, decrypt;
        ASSERT_EQ(AesSetEncryptKey(key, 32, &encrypt), 0);
        ASSERT_EQ(AesSetDecryptKey(key, 32, &decrypt), 0);
        // Both schedules were built correctly just above, so the round count is the only thing
        // wrong and a refusal can only come from it.
        encrypt.Rounds = rounds;
        decrypt.Rounds = rounds;
        Block out;
        // Both block calls share this buffer, so one check at the end catches a write by either.
        out.fill(0x5A);
        EXPECT_EQ(AesEncryptBlock(in.data(), out.data(), &encrypt), -1);
        EXPECT_EQ(AesDecryptBlock(in.data(), out.data(), &decrypt), -1);
        for (uint8_t byte : out)
            EXPECT_EQ(byte, 0x5A);
    }
}

// Random keys of every length and random blocks, out of place and in place, in both directions.
TEST(Aes, MatchesOpenSslOnRandomKeysAndBlocks)
{
    // The fixed seed gives the same keys and blocks on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (int keyBits : {128, 192, 256}) {
        SCOPED_TRACE(keyBits);
        for (int trial = 0; trial < 200; ++trial) {
            // All 32 bytes are filled for each key size; a 128-bit key uses just the first 16 of
            // them.
            uint8_t key[32];
            Block plain;
            for (uint8_t &byte : key)
                byte = static_cast<uint8_t>(random());
            for (uint8_t &byte : plain)
                byte = static_cast<uint8_t>(random());

            AES_KEY opensslEncrypt, opensslDecrypt;
            AES_set_encrypt_key(key, keyBits, &opensslEncrypt);
            AES_set_decrypt_key(key, keyBits, &opensslDecrypt);
            Block expectedCipher, expectedPlain;
            AES_encrypt(plain.data(), expectedCipher.data(), &opensslEncrypt);
            // The random block is also decrypted directly, as if it were ciphertext. Decryption is
            // thus checked against OpenSSL by itself and not merely as the inverse of our own
            // encryption.
            AES_decrypt(plain.data(), expectedPlain.data(), &opensslDecrypt);

            AES_SCHEDULE encrypt, decrypt;
            ASSERT_EQ(AesSetEncryptKey(key, keyBits, &encrypt), 0);
            ASSERT_EQ(AesSetDecryptKey(key, keyBits, &decrypt), 0);
            Block out{};
            ASSERT_EQ(AesEncryptBlock(plain.data(), out.data(), &encrypt), 0);
            ASSERT_EQ(out, expectedCipher);
            ASSERT_EQ(AesDecryptBlock(plain.data(), out.data(), &decrypt), 0);
            ASSERT_EQ(out, expectedPlain);

            // Input and output are the same buffer here, which would break an implementation that
            // wrote output before it had read all its input.
            Block inPlace = plain;
            ASSERT_EQ(AesEncryptBlock(inPlace.data(), inPlace.data(), &encrypt), 0);
            ASSERT_EQ(inPlace, expectedCipher);
            ASSERT_EQ(AesDecryptBlock(inPlace.data(), inPlace.data(), &decrypt), 0);
            ASSERT_EQ(inPlace, plain);
        }
    }
}

} // namespace
