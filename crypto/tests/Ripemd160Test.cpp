#include "crypto/Ripemd160.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/ripemd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string ToHex(const uint8_t *Bytes, size_t Length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < Length; ++i) {
        hex += digits[Bytes[i] >> 4];
        hex += digits[Bytes[i] & 15];
    }
    return hex;
}

// Digest of Data fed in pieces of the given sizes, the remainder in one last piece.
std::string DigestInPieces(const std::vector<uint8_t> &Data, const std::vector<size_t> &Pieces)
{
    RIPEMD160_CONTEXT context;
    Ripemd160Init(&context);
    size_t offset = 0;
    for (size_t piece : Pieces) {
        Ripemd160Update(&context, Data.data() + offset, piece);
        offset += piece;
    }
    Ripemd160Update(&context, Data.data() + offset, Data.size() - offset);
    uint8_t digest[RIPEMD160_DIGEST_SIZE];
    Ripemd160Final(digest, &context);
    return ToHex(digest, sizeof digest);
}

std::string Ripemd160Hex(const std::vector<uint8_t> &Data)
{
    return DigestInPieces(Data, {});
}

// OpenSSL 3 keeps RIPEMD-160 in its default provider from 3.0.7 on; older builds only have the
// legacy call.
std::string OpenSslRipemd160Hex(const std::vector<uint8_t> &Data)
{
    uint8_t digest[EVP_MAX_MD_SIZE];
    EVP_MD *md = EVP_MD_fetch(nullptr, "RIPEMD160", nullptr);
    if (md == nullptr) {
        RIPEMD160(Data.data(), Data.size(), digest);
        return ToHex(digest, RIPEMD160_DIGEST_LENGTH);
    }
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(Data.data(), Data.size(), digest, &length, md, nullptr), 1);
    EVP_MD_free(md);
    return ToHex(digest, length);
}

std::vector<uint8_t> RandomBytes(std::mt19937 &Random, size_t Length)
{
    std::vector<uint8_t> bytes(Length);
    for (auto &byte : bytes)
        byte = uint8_t(Random());
    return bytes;
}

struct PublishedDigest {
    std::string Message;
    const char *Digest;
};

TEST(Ripemd160, PublishedMessagesGiveTheirDigests)
{
    const PublishedDigest cases[] = {
        {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
        {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
        {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "b0e20b6e3116640286ed3a87a5713079b21f5189"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
        {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> message(c.Message.begin(), c.Message.end());
        EXPECT_EQ(Ripemd160Hex(message), c.Digest) << "message length " << c.Message.size();
    }
}

TEST(Ripemd160, SplitUpdatesAcrossBlockBoundariesEqualOneShot)
{
    std::mt19937 random(1);
    const std::vector<uint8_t> data = RandomBytes(random, 200);
    const std::string whole = Ripemd160Hex(data);
    const std::vector<std::vector<size_t>> splits = {
        {1},     {55},     {56},     {63},       {64},      {65},
        {63, 1}, {63, 2}, {64, 64}, {65, 63}, {1, 62, 2}, {127, 2}};
    for (const auto &pieces : splits)
        EXPECT_EQ(DigestInPieces(data, pieces), whole) << "first piece " << pieces[0];
    EXPECT_EQ(DigestInPieces(data, std::vector<size_t>(data.size(), 1)), whole);
}

TEST(Ripemd160, FinalLeavesEveryByteOfTheContextZero)
{
    for (size_t length : {0, 1, 55, 56, 63, 64, 65, 130}) {
        RIPEMD160_CONTEXT context;
        std::memset(&context, 0xA5, sizeof context); // covers the struct's padding bytes too
        Ripemd160Init(&context);
        const std::vector<uint8_t> data(length, 0x5A);
        Ripemd160Update(&context, data.data(), data.size());
        uint8_t digest[RIPEMD160_DIGEST_SIZE];
        Ripemd160Final(digest, &context);
        const std::vector<uint8_t> zero(sizeof context, 0);
        EXPECT_EQ(std::memcmp(&context, zero.data(), sizeof context), 0) << "length " << length;
    }
}

TEST(Ripemd160, RandomMessagesMatchOpenSsl)
{
    std::mt19937 random(2);
    for (int trial = 0; trial < 300; ++trial) {
        const auto data = RandomBytes(random, random() % 600);
        const size_t firstPiece = data.empty() ? 0 : random() % data.size();
        EXPECT_EQ(DigestInPieces(data, {firstPiece}), OpenSslRipemd160Hex(data))
            << "length " << data.size() << " split at " << firstPiece;
    }
}

TEST(Ripemd160, TransformOfOneBlockMatchesTheHashOfItsPaddedMessage)
{
    // "abc" padded by hand, length little-endian: the transform alone must give the digest.
    uint8_t block[RIPEMD160_BLOCK_SIZE] = {'a', 'b', 'c', 0x80};
    block[56] = 24;
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    Ripemd160Transform(state, block);
    const uint32_t expected[5] = {0xf708b28e, 0x7a985de0, 0x8e4a049b, 0x87b0c698, 0xfc0b5af1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state[i], expected[i]) << "word " << i;
}

} // namespace
