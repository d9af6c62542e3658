#include "crypto/Sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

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
    SHA1_CONTEXT context;
    Sha1Init(&context);
    size_t offset = 0;
    for (size_t piece : Pieces) {
        Sha1Update(&context, Data.data() + offset, piece);
        offset += piece;
    }
    Sha1Update(&context, Data.data() + offset, Data.size() - offset);
    uint8_t digest[SHA1_DIGEST_SIZE];
    Sha1Final(digest, &context);
    return ToHex(digest, sizeof digest);
}

std::string Sha1Hex(const std::vector<uint8_t> &Data)
{
    return DigestInPieces(Data, {});
}

std::string OpenSslSha1Hex(const std::vector<uint8_t> &Data)
{
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(Data.data(), Data.size(), digest, &length, EVP_sha1(), nullptr), 1);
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

TEST(Sha1, PublishedMessagesGiveTheirDigests)
{
    const PublishedDigest cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
         "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> message(c.Message.begin(), c.Message.end());
        EXPECT_EQ(Sha1Hex(message), c.Digest) << "message length " << c.Message.size();
    }
}

TEST(Sha1, SplitUpdatesAcrossBlockBoundariesEqualOneShot)
{
    std::mt19937 random(1);
    const std::vector<uint8_t> data = RandomBytes(random, 200);
    const std::string whole = Sha1Hex(data);
    const std::vector<std::vector<size_t>> splits = {
        {1},     {55},     {56},     {63},       {64},      {65},
        {63, 1}, {63, 2}, {64, 64}, {65, 63}, {1, 62, 2}, {127, 2}};
    for (const auto &pieces : splits)
        EXPECT_EQ(DigestInPieces(data, pieces), whole) << "first piece " << pieces[0];
    EXPECT_EQ(DigestInPieces(data, std::vector<size_t>(data.size(), 1)), whole);
}

TEST(Sha1, FinalLeavesEveryByteOfTheContextZero)
{
    for (size_t length : {0, 1, 55, 56, 63, 64, 65, 130}) {
        SHA1_CONTEXT context;
        std::memset(&context, 0xA5, sizeof context); // covers the struct's padding bytes too
        Sha1Init(&context);
        const std::vector<uint8_t> data(length, 0x5A);
        Sha1Update(&context, data.data(), data.size());
        uint8_t digest[SHA1_DIGEST_SIZE];
        Sha1Final(digest, &context);
        const std::vector<uint8_t> zero(sizeof context, 0);
        EXPECT_EQ(std::memcmp(&context, zero.data(), sizeof context), 0) << "length " << length;
    }
}

TEST(Sha1, RandomMessagesMatchOpenSsl)
{
    std::mt19937 random(2);
    for (int trial = 0; trial < 300; ++trial) {
        const auto data = RandomBytes(random, random() % 600);
        const size_t firstPiece = data.empty() ? 0 : random() % data.size();
        EXPECT_EQ(DigestInPieces(data, {firstPiece}), OpenSslSha1Hex(data))
            << "length " << data.size() << " split at " << firstPiece;
    }
}

TEST(Sha1, TransformOfOneBlockMatchesTheHashOfItsPaddedMessage)
{
    // "abc" padded by hand: the transform alone must give the published digest.
    uint8_t block[SHA1_BLOCK_SIZE] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    Sha1Transform(state, block);
    const uint32_t expected[5] = {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state[i], expected[i]) << "word " << i;
}

} // namespace
