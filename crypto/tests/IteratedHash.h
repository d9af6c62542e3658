// SHA-1 and RIPEMD-160 behind one face, so what every iterated hash of the library must do is
// checked once for both: a hash is its context, its three calls and OpenSSL's digest of the same
// bytes as the reference.
#pragma once

#include "crypto/Ripemd160.h"
#include "crypto/Sha1.h"

#include "TestBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/ripemd.h>

#include <string>
#include <vector>

namespace crypto_testing {

// A message and its digest as the hash's publishers give them.
struct PublishedDigest {
    std::string Message;
    const char *Digest;
};

struct Sha1Hash {
    static constexpr const char *Name = "Sha1";
    using Context = SHA1_CONTEXT;
    static constexpr size_t DigestSize = SHA1_DIGEST_SIZE;
    static constexpr auto Init = Sha1Init;
    static constexpr auto Update = Sha1Update;
    static constexpr auto Final = Sha1Final;

    static std::string OpenSslHex(const std::vector<uint8_t> &Data)
    {
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EXPECT_EQ(EVP_Digest(Data.data(), Data.size(), digest, &length, EVP_sha1(), nullptr), 1);
        return ToHex(digest, length);
    }
};

struct Ripemd160Hash {
    static constexpr const char *Name = "Ripemd160";
    using Context = RIPEMD160_CONTEXT;
    static constexpr size_t DigestSize = RIPEMD160_DIGEST_SIZE;
    static constexpr auto Init = Ripemd160Init;
    static constexpr auto Update = Ripemd160Update;
    static constexpr auto Final = Ripemd160Final;

    // OpenSSL 3 keeps RIPEMD-160 in its default provider from 3.0.7 on; older builds only have the
    // legacy call.
    static std::string OpenSslHex(const std::vector<uint8_t> &Data)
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
};

// Digest of Data fed in pieces of the given sizes, the remainder in one last piece.
template <class Hash>
std::string DigestInPieces(const std::vector<uint8_t> &Data, const std::vector<size_t> &Pieces)
{
    typename Hash::Context context;
    Hash::Init(&context);
    size_t offset = 0;
    for (size_t piece : Pieces) {
        Hash::Update(&context, Data.data() + offset, piece);
        offset += piece;
    }
    Hash::Update(&context, Data.data() + offset, Data.size() - offset);
    uint8_t digest[Hash::DigestSize];
    Hash::Final(digest, &context);
    return ToHex(digest, sizeof digest);
}

template <class Hash>
std::string DigestHex(const std::vector<uint8_t> &Data)
{
    return DigestInPieces<Hash>(Data, {});
}

template <class Hash>
void ExpectPublishedDigests(const std::vector<PublishedDigest> &Cases)
{
    for (const auto &c : Cases) {
        std::vector<uint8_t> message(c.Message.begin(), c.Message.end());
        EXPECT_EQ(DigestHex<Hash>(message), c.Digest) << "message length " << c.Message.size();
    }
}

// Both hashes start from the same five words, so one padded block through the transform alone
// must leave the words of that message's digest.
inline void ExpectTransformLeaves(void (*Transform)(uint32_t *, const uint8_t *), const uint8_t *Block,
                                  const uint32_t (&Expected)[5])
{
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    Transform(state, Block);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state[i], Expected[i]) << "word " << i;
}

} // namespace crypto_testing
