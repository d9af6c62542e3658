/*
 * Checks HMAC-SHA-1 and HMAC-RIPEMD-160 against the RFC vectors and against OpenSSL. Both share
 * one signature, in the order key, data, output, each with its length, so the same helpers and
 * loops serve both through a function pointer. MACs are compared as hex text, which makes failures
 * readable. MacHex asks for the full length, so the test of shortened output calls the functions
 * directly.
 */
#include "crypto/Hmac.h"

#include "TestBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using crypto_testing::FromText;
using crypto_testing::RandomBytes;
using crypto_testing::ToHex;
using Bytes = std::vector<uint8_t>;
using HmacFunction = void (*)(const uint8_t *, size_t, const uint8_t *, size_t, uint8_t *, size_t);

// Consecutive byte values, wrapping after 0xFF; Counting(0x01, 25) gives 0x01 to 0x19.
Bytes Counting(uint8_t First, size_t Length)
{
    Bytes bytes(Length);
    for (size_t i = 0; i < Length; ++i)
        bytes[i] = uint8_t(First + i);
    return bytes;
}

std::string MacHex(HmacFunction Hmac, const Bytes &Key, const Bytes &Data)
{
    uint8_t mac[HMAC_OUTPUT_SIZE];
    Hmac(Key.data(), Key.size(), Data.data(), Data.size(), mac, sizeof mac);
    return ToHex(mac, sizeof mac);
}

std::string OpenSslMacHex(const EVP_MD *Md, const Bytes &Key, const Bytes &Data)
{
    uint8_t mac[EVP_MAX_MD_SIZE];
    // OpenSSL reports the MAC length itself. If the call fails, this stays 0 and the empty text
    // cannot match a full MAC.
    unsigned int length = 0;
    EXPECT_NE(HMAC(Md, Key.data(), int(Key.size()), Data.data(), Data.size(), mac, &length),
              nullptr);
    return ToHex(mac, length);
}

// Pairs each function under test with the OpenSSL digest that serves as its reference. Theirs
// holds a function, which is called at the point of use to get the digest.
struct Prf {
    HmacFunction Ours;
    const EVP_MD *(*Theirs)();
    const char *Name;
};
const Prf Prfs[] = {{HmacSha1, EVP_sha1, "HMAC-SHA-1"},
                    {HmacRipemd160, EVP_ripemd160, "HMAC-RIPEMD-160"}};

// The seven cases of RFC 2202 (HMAC-SHA-1) and RFC 2286 (HMAC-RIPEMD-160) share keys and data.
struct RfcCase {
    Bytes Key;
    Bytes Data;
    const char *Sha1Mac;
    const char *Ripemd160Mac;
};

// The 80-byte keys exceed the 64-byte block of both hashes, so HMAC must hash them first. The
// truncation case lists the full MAC; shortening is tested separately with the same key and data.
std::vector<RfcCase> RfcCases()
{
    return {
        {Bytes(20, 0x0b), FromText("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00",
         "24cb4bd67d20fc1a5d2ed7732dcc39377f0a5668"},
        {FromText("Jefe"), FromText("what do ya want for nothing?"),
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79", "dda6c0213a485a9e24f4742064a7f033b43c4069"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3",
         "b0b105360de759960ab4f35298e116e295d8e7c1"},
        {Counting(0x01, 25), Bytes(50, 0xcd), "4c9007f4026250c6bc8414f9bf50c86c2d7235da",
         "d5ca862f4d21d5e610e18b4cf1beb97a4365ecf4"},
        {Bytes(20, 0x0c), FromText("Test With Truncation"),
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04", "7619693978f91d90539ae786500ff3d8e0518e39"},
        {Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112", "6466ca07ac5eac29e1bd523e5ada7605b791fd8b"},
        {Bytes(80, 0xaa),
         FromText("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91", "69ea60798d71616cce5fd0871e23754cd75d5a0a"},
    };
}

TEST(Hmac, Sha1GivesTheRfc2202Macs)
{
    int number = 1;
    for (const auto &c : RfcCases())
        EXPECT_EQ(MacHex(HmacSha1, c.Key, c.Data), c.Sha1Mac) << "case " << number++;
}

TEST(Hmac, Ripemd160GivesTheRfc2286Macs)
{
    int number = 1;
    for (const auto &c : RfcCases())
        EXPECT_EQ(MacHex(HmacRipemd160, c.Key, c.Data), c.Ripemd160Mac) << "case " << number++;
}

TEST(Hmac, ShortOutputIsThePrefixAndWritesNothingBeyondIt)
{
    const Bytes key = Bytes(20, 0x0c), data = FromText("Test With Truncation");
    for (const auto &prf : Prfs) {
        const HmacFunction hmac = prf.Ours;
        const std::string full = MacHex(hmac, key, data);
        // Covers each length from nothing to the full MAC. Two hex digits stand for one byte, so a
        // length of 12 must equal the first 24 digits.
        for (size_t length = 0; length <= HMAC_OUTPUT_SIZE; ++length) {
            // Four spare bytes follow the full size, so an overrun is seen even at the longest
            // length. The filler 0xEE prints as two equal digits, which lets the untouched tail be
            // compared with a plain run of 'e'.
            Bytes out(HMAC_OUTPUT_SIZE + 4, 0xEE);
            hmac(key.data(), key.size(), data.data(), data.size(), out.data(), length);
            EXPECT_EQ(ToHex(out.data(), length), full.substr(0, 2 * length))
                << prf.Name << ", length " << length;
            EXPECT_EQ(ToHex(out.data() + length, out.size() - length),
                      std::string(2 * (out.size() - length), 'e'))
                << "written past " << length;
        }
    }
}

TEST(Hmac, RandomKeysAndDataMatchOpenSsl)
{
    // One generator serves both functions in turn, so they get different keys and data, and a
    // change to the first loop pass alters the inputs of the second.
    std::mt19937 random(4);
    for (const auto &prf : Prfs) {
        // Goes through the key lengths on both sides of the 64-byte block: shorter keys are padded
        // with zeros, 64 is used as it stands, and from 65 on the key is hashed first.
        for (size_t keyLength = 0; keyLength <= 100; ++keyLength) {
            const Bytes key = RandomBytes(random, keyLength);
            const Bytes data = RandomBytes(random, random() % 200);
            EXPECT_EQ(MacHex(prf.Ours, key, data), OpenSslMacHex(prf.Theirs(), key, data))
                << prf.Name << ", key length " << keyLength << ", data length " << data.size();
        }
    }
}

TEST(Hmac, EmptyKeyWithoutKeyPointerIsAValidKey)
{
    const Bytes data = FromText("data");
    for (const auto &prf : Prfs) {
        uint8_t mac[HMAC_OUTPUT_SIZE];
        // A null key pointer with length 0 must give the same MAC as an empty key does in OpenSSL.
        prf.Ours(nullptr, 0, data.data(), data.size(), mac, sizeof mac);
        EXPECT_EQ(ToHex(mac, sizeof mac), OpenSslMacHex(prf.Theirs(), Bytes(), data)) << prf.Name;
    }
}

} // namespace
