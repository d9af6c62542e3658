// What SHA-1 and RIPEMD-160 must both do whatever their digests: updates split anywhere across
// block boundaries give the one-shot digest, Final leaves no byte of the context behind, and
// random messages give OpenSSL's digest.
#include "IteratedHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace crypto_testing;

template <class Hash>
class IteratedHash : public ::testing::Test {};

// GoogleTest calls this for each type, so the suites are named after the hash and not after its
// position in the list.
struct HashName {
    template <class Hash>
    static std::string GetName(int)
    {
        return Hash::Name;
    }
};

using Hashes = ::testing::Types<Sha1Hash, Ripemd160Hash>;
TYPED_TEST_SUITE(IteratedHash, Hashes, HashName);

TYPED_TEST(IteratedHash, SplitUpdatesAcrossBlockBoundariesEqualOneShot)
{
    std::mt19937 random(1);
    const std::vector<uint8_t> data = RandomBytes(random, 200);
    const std::string whole = DigestHex<TypeParam>(data);
    // The sizes surround the 64-byte block and the padding limit: 55 bytes plus the 0x80 byte and
    // the 8-byte length fill a block exactly, while 56 need another. DigestInPieces adds what is
    // left of the 200 bytes, so {127, 2} is followed by 71.
    const std::vector<std::vector<size_t>> splits = {
        {1},     {55},     {56},     {63},       {64},      {65},
        {63, 1}, {63, 2}, {64, 64}, {65, 63}, {1, 62, 2}, {127, 2}};
    for (const auto &pieces : splits)
        EXPECT_EQ(DigestInPieces<TypeParam>(data, pieces), whole) << "first piece " << pieces[0];
    // One byte per update, followed by the helper's closing update of length 0, which must change
    // nothing.
    EXPECT_EQ(DigestInPieces<TypeParam>(data, std::vector<size_t>(data.size(), 1)), whole);
}

TYPED_TEST(IteratedHash, FinalLeavesEveryByteOfTheContextZero)
{
    // The lengths leave the block buffer empty, partly filled and one byte short of full, and make
    // Final pad into one block or two.
    for (size_t length : {0, 1, 55, 56, 63, 64, 65, 130}) {
        typename TypeParam::Context context;
        std::memset(&context, 0xA5, sizeof context); // covers the struct's padding bytes too
        TypeParam::Init(&context);
        const std::vector<uint8_t> data(length, 0x5A);
        TypeParam::Update(&context, data.data(), data.size());
        uint8_t digest[TypeParam::DigestSize];
        TypeParam::Final(digest, &context);
        const std::vector<uint8_t> zero(sizeof context, 0);
        EXPECT_EQ(std::memcmp(&context, zero.data(), sizeof context), 0) << "length " << length;
    }
}

TYPED_TEST(IteratedHash, RandomMessagesMatchOpenSsl)
{
    std::mt19937 random(2);
    for (int trial = 0; trial < 300; ++trial) {
        const auto data = RandomBytes(random, random() % 600);
        // The empty case is split off because a remainder by zero is undefined. Otherwise the
        // split lies below the size, so the second piece has at least one byte.
        const size_t firstPiece = data.empty() ? 0 : random() % data.size();
        EXPECT_EQ(DigestInPieces<TypeParam>(data, {firstPiece}), TypeParam::OpenSslHex(data))
            << "length " << data.size() << " split at " << firstPiece;
    }
}

} // namespace
