// SHA-1 on its own: the published digests, and the transform of one padded block.
#include "IteratedHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace crypto_testing;

TEST(Sha1, PublishedMessagesGiveTheirDigests)
{
    ExpectPublishedDigests<Sha1Hash>({
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
         "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    });
}

TEST(Sha1, TransformOfOneBlockMatchesTheHashOfItsPaddedMessage)
{
    // "abc" padded by hand: the transform alone must give the published digest.
    uint8_t block[SHA1_BLOCK_SIZE] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    const uint32_t expected[5] = {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d};
    ExpectTransformLeaves(Sha1Transform, block, expected);
}

} // namespace
