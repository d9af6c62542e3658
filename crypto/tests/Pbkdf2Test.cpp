/*
 * Checks the PBKDF2 functions over HMAC-SHA-1 and HMAC-RIPEMD-160 against known keys and against
 * OpenSSL. Derive and DeriveWithOpenSsl put both sides behind the same vector arguments, so a test
 * can compare their results directly. The Prfs table pairs each function with OpenSSL's matching
 * digest, and the tests that loop over it hold both PRFs to the same rules. Random inputs come
 * from generators with fixed seeds, so a failure repeats on the next run.
 */
#include "crypto/Hmac.h"

#include "TestBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

using crypto_testing::FromText;
using crypto_testing::RandomBytes;
using crypto_testing::ToHex;
using Bytes = std::vector<uint8_t>;
using Pbkdf2Function = void (*)(const uint8_t *, size_t, const uint8_t *, size_t, uint32_t,
                                uint8_t *, size_t);

// The header key: the largest chain key plus the IV seed, with the header's iteration count.
constexpr size_t HeaderKeyLength = 152;
constexpr size_t ProgramHeaderKeyLength = 88;
constexpr uint32_t HeaderIterations = 2000;

// Theirs is OpenSSL's getter rather than the digest it returns, so a test calls prf.Theirs() at
// the point of use.
struct Prf {
    Pbkdf2Function Ours;
    const EVP_MD *(*Theirs)();
    const char *Name;
};
const Prf Prfs[] = {{Pbkdf2HmacSha1, EVP_sha1, "HMAC-SHA-1"},
                    {Pbkdf2HmacRipemd160, EVP_ripemd160, "HMAC-RIPEMD-160"}};

Bytes Derive(Pbkdf2Function Pbkdf2, const Bytes &Password, const Bytes &Salt, uint32_t Iterations,
             size_t Length)
{
    // The vector's size carries the requested key length to the function, which writes straight
    // into it.
    Bytes out(Length);
    Pbkdf2(Password.data(), Password.size(), Salt.data(), Salt.size(), Iterations, out.data(),
           out.size());
    return out;
}

Bytes DeriveWithOpenSsl(const EVP_MD *Md, const Bytes &Password, const Bytes &Salt,
                        uint32_t Iterations, size_t Length)
{
    Bytes out(Length);
    // OpenSSL returns 1 on success. This has to be an EXPECT, since an ASSERT returns without a
    // value and does not compile in a function that returns Bytes.
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(Password.data()),
                                int(Password.size()), Salt.data(), int(Salt.size()),
                                int(Iterations), Md, int(out.size()), out.data()),
              1);
    return out;
}

TEST(Pbkdf2, HmacSha1GivesTheRfc6070Keys)
{
    // The 16,777,216-iteration vector is left out: it would dominate the run for no extra cover.
    const struct {
        // Password and salt are std::string so that they can hold zero bytes: the last case passes
        // 9 and 5 bytes, where a C string would end after 4 and 2.
        std::string Password;
        std::string Salt;
        uint32_t Iterations;
        const char *Key;
    } cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto &c : cases) {
        // The expected text sets the length to derive: 50 hex digits ask for 25 bytes, one full
        // 20-byte SHA-1 block and 5 bytes of the second.
        const size_t length = std::string(c.Key).size() / 2;
        EXPECT_EQ(ToHex(Derive(Pbkdf2HmacSha1, FromText(c.Password), FromText(c.Salt),
                               c.Iterations, length)),
                  c.Key)
            << c.Iterations << " iterations, " << length << " bytes";
    }
}

TEST(Pbkdf2, ShorterOutputIsThePrefixOfALongerOne)
{
    std::mt19937 random(5);
    const Bytes password = FromText("correct horse"), salt = RandomBytes(random, 64);
    for (const auto &prf : Prfs) {
        // PBKDF2 makes each 20-byte block from its own index and not from the total length, so a
        // shorter request must not change earlier bytes. 200 bytes are ten whole blocks, 152 stop
        // 12 bytes into the eighth and 88 stop 8 bytes into the fifth.
        const Bytes longer = Derive(prf.Ours, password, salt, 3, 200);
        const Bytes header = Derive(prf.Ours, password, salt, 3, HeaderKeyLength);
        const Bytes program = Derive(prf.Ours, password, salt, 3, ProgramHeaderKeyLength);
        EXPECT_EQ(header, Bytes(longer.begin(), longer.begin() + HeaderKeyLength)) << prf.Name;
        EXPECT_EQ(program, Bytes(header.begin(), header.begin() + ProgramHeaderKeyLength))
            << prf.Name;
    }
}

TEST(Pbkdf2, HeaderKeyDerivationMatchesOpenSsl)
{
    std::mt19937 random(6);
    const Bytes password = FromText("a volume password"), salt = RandomBytes(random, 64);
    for (const auto &prf : Prfs)
        EXPECT_EQ(ToHex(Derive(prf.Ours, password, salt, HeaderIterations, HeaderKeyLength)),
                  ToHex(DeriveWithOpenSsl(prf.Theirs(), password, salt, HeaderIterations,
                                          HeaderKeyLength)))
            << prf.Name;
}

TEST(Pbkdf2, RandomInputsMatchOpenSsl)
{
    std::mt19937 random(7);
    // The generator is not reseeded between rows, so the second PRF gets other inputs than the
    // first.
    for (const auto &prf : Prfs) {
        for (int trial = 0; trial < 150; ++trial) {
            // Password lengths past one block exercise the hashed key.
            const Bytes password = RandomBytes(random, random() % 101);
            const Bytes salt = RandomBytes(random, random() % 100);
            // Iterations run from 1 to 20 and lengths from 1 to 152, so neither is ever zero,
            // while a salt may be empty.
            const uint32_t iterations = 1 + random() % 20;
            const size_t length = 1 + random() % HeaderKeyLength;
            EXPECT_EQ(ToHex(Derive(prf.Ours, password, salt, iterations, length)),
                      ToHex(DeriveWithOpenSsl(prf.Theirs(), password, salt, iterations, length)))
                << prf.Name << ": password " << password.size() << ", salt " << salt.size()
                << ", " << iterations << " iterations, " << length << " bytes";
        }
    }
}

TEST(Pbkdf2, EmptyPasswordIsAValidKey)
{
    const Bytes salt = FromText("salt");
    for (const auto &prf : Prfs) {
        Bytes ours(HeaderKeyLength);
        // Called directly rather than through Derive, to pin down that a null pointer is accepted
        // when the length is 0.
        prf.Ours(nullptr, 0, salt.data(), salt.size(), 5, ours.data(), ours.size());
        EXPECT_EQ(ToHex(ours), ToHex(DeriveWithOpenSsl(prf.Theirs(), FromText(""), salt, 5,
                                                       HeaderKeyLength)))
            << prf.Name;
    }
}

} // namespace
