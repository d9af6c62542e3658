// Session keys of the machine's provider: MD5 of a pass phrase, RC2 derived from it, and the
// CBC encryption with padding the data files rely on. Expected cipher texts come from OpenSSL's
// EVP calls here, apart from the provider's own code.
#include "ReferenceSessionCipher.h"
#include "TemporaryMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using win32::testing::reference_cipher_text;
using win32::testing::reference_md5;
using Bytes = std::vector<BYTE>;
// Capacity of the largest buffers here. 1048575 plain bytes pad to exactly this size, while
// 1048576 would need 8 bytes more.
constexpr DWORD one_mebibyte = 1048576;

// A machine with the given kind of default provider, made the one this process runs on.
class OnAMachineWithAProvider {
public:
    // The machine is built first, since its root folder is what the variable must name. The old
    // value is copied into a string because a pointer from getenv need not stay valid after
    // setenv.
    explicit OnAMachineWithAProvider(const char *strength) : machine_(config_with(strength))
    {
        const char *saved = std::getenv("KORVANA_MACHINE");
        saved_ = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("KORVANA_MACHINE", machine_.layout().root.c_str(), 1);
    }
    // This body runs before machine_ is destroyed, so the variable stops naming the temporary root
    // before the machine goes. A variable that was not set before is removed again, not left
    // empty.
    ~OnAMachineWithAProvider()
    {
        if (saved_)
            setenv("KORVANA_MACHINE", saved_->c_str(), 1);
        else
            unsetenv("KORVANA_MACHINE");
    }

private:
    // Static because it runs in the constructor's initializer list, before any member exists.
    static host::MachineConfig config_with(const char *strength)
    {
        host::MachineConfig config;
        config.provider_strength = strength;
        return config;
    }

    host::testing::TemporaryMachine machine_;
    // No value means the variable was not set, which differs from its being set to an empty
    // string.
    std::optional<std::string> saved_;
};

// The provider objects of one transfer, in the order the programs obtain and release them.
class SessionKey {
public:
    // The chain stops at the first call that fails. Later handles then stay 0, which the
    // destructor skips, and GetLastError still tells of the failing call when a test prints it. An
    // empty pass phrase hashes zero bytes and still gives a key.
    explicit SessionKey(const std::string &pass_phrase, DWORD acquire_flags = CRYPT_VERIFYCONTEXT)
    {
        ok_ = CryptAcquireContextA(&provider_, nullptr, nullptr, PROV_RSA_FULL, acquire_flags) &&
              CryptCreateHash(provider_, CALG_MD5, 0, 0, &hash_) &&
              CryptHashData(hash_, reinterpret_cast<const BYTE *>(pass_phrase.data()),
                            static_cast<DWORD>(pass_phrase.size()), 0) &&
              CryptDeriveKey(provider_, CALG_RC2, hash_, 0, &key_);
    }
    // Releases in the reverse order of creation: key, hash, then the provider both came from. A
    // handle of 0 was never obtained.
    ~SessionKey()
    {
        if (key_)
            CryptDestroyKey(key_);
        if (hash_)
            CryptDestroyHash(hash_);
        if (provider_)
            CryptReleaseContext(provider_, 0);
    }

    bool ok() const { return ok_; }
    HCRYPTKEY key() const { return key_; }
    HCRYPTHASH hash() const { return hash_; }
    HCRYPTPROV provider() const { return provider_; }

    // Enciphers in place as one final call, so padding is added and the chain starts afresh
    // afterwards. The capacity must be at least the plain size, because the text is copied in
    // first. length goes in as the plain size and comes out as the cipher size: 20 bytes become
    // 24.
    Bytes encrypt(const Bytes &plain, DWORD capacity)
    {
        Bytes buffer(capacity);
        std::copy(plain.begin(), plain.end(), buffer.begin());
        DWORD length = static_cast<DWORD>(plain.size());
        EXPECT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, buffer.data(), &length, capacity)) << std::hex << GetLastError();
        buffer.resize(length);
        return buffer;
    }

    // Empty with the error code when the decryption fails.
    std::pair<Bytes, DWORD> decrypt(Bytes data)
    {
        // Decryption overwrites its input, hence the parameter taken by value: the caller's cipher
        // text stays usable. On success length drops by the padding, 24 back to 20 for example.
        DWORD length = static_cast<DWORD>(data.size());
        if (!CryptDecrypt(key_, 0, TRUE, 0, data.data(), &length))
            return {{}, GetLastError()};
        data.resize(length);
        return {data, ERROR_SUCCESS};
    }

private:
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
    HCRYPTKEY key_ = 0;
    bool ok_ = false;
};

// Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the values repeat only after 256 bytes, so
// neighbouring cipher blocks get different plain text and a mixed-up block order would show.
Bytes counting_bytes(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    return bytes;
}

// Ties the reference hash to the well-known MD5 digest of "abc", since the expected cipher texts
// below are only as good as the reference.
TEST(CryptSessionKey, TheReferenceHashIsMd5)
{
    const std::array<BYTE, 16> abc = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                      0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(reference_md5("abc"), abc);
}

TEST(CryptSessionKey, CipherTextIsRc2CbcOfTheMd5KeyForEitherProvider)
{
    struct Case {
        const char *strength;
        const char *pass_phrase;
        size_t length;
    };
    // The lengths sit around the 8-byte block: empty, one byte, one short of a block, a full block
    // and one over. 1048575 is the longest text that still fits a mebibyte once padded.
    const Case cases[] = {
        {"strong", "Ahorn-41", 1024},   {"base", "Ahorn-41", 1024}, {"strong", "Birke und Linde", 0},
        {"base", "Birke und Linde", 0},    {"strong", "x", 1},         {"base", "x", 7},
        {"strong", "", 8},              {"base", "", 9},            {"strong", "pass phrase", 1048575},
        {"base", "pass phrase", 1048575},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.strength) + " " + c.pass_phrase + " " + std::to_string(c.length));
        // Declared before the session and so destroyed after it: the environment names this
        // machine for as long as the session's handles are in use.
        OnAMachineWithAProvider machine(c.strength);
        SessionKey session(c.pass_phrase);
        ASSERT_TRUE(session.ok()) << std::hex << GetLastError();
        Bytes plain = counting_bytes(c.length);
        Bytes cipher = session.encrypt(plain, one_mebibyte);
        // Padding adds 1 to 8 bytes, also to a text that already fills its blocks: 0 gives 8, 7
        // gives 8, 8 gives 16 and 9 gives 16.
        EXPECT_EQ(cipher.size(), (c.length / 8 + 1) * 8);
        EXPECT_EQ(cipher, reference_cipher_text(c.strength, c.pass_phrase, plain));
        EXPECT_EQ(session.decrypt(cipher), std::make_pair(plain, static_cast<DWORD>(ERROR_SUCCESS)));
    }
}

TEST(CryptSessionKey, TheTwoProvidersGiveDifferentCipherTexts)
{
    Bytes plain = counting_bytes(1024);
    Bytes strong, base;
    {
        OnAMachineWithAProvider machine("strong");
        // The temporary session lives until the end of this statement, so its handles are released
        // before the block ends and the machine is taken away.
        strong = SessionKey("Ahorn-41").encrypt(plain, 2048);
    }
    {
        OnAMachineWithAProvider machine("base");
        base = SessionKey("Ahorn-41").encrypt(plain, 2048);
        EXPECT_EQ(SessionKey("Ahorn-41").decrypt(base).first, plain);
        // Holds whether the padding check fails, which gives an empty result, or happens to pass
        // on garbled bytes.
        EXPECT_NE(SessionKey("Ahorn-41").decrypt(strong).first, plain);
    }
    EXPECT_NE(strong, base);
}

// Checks that a text enciphered in two calls equals the same text enciphered in one, provided only
// the last call is marked final.
TEST(CryptSessionKey, ChainRunsOnAcrossCallsUntilTheFinalOne)
{
    OnAMachineWithAProvider machine("strong");
    SessionKey session("chain");
    Bytes plain = counting_bytes(40);
    Bytes whole = session.encrypt(plain, 64);

    Bytes pieces(64);
    std::copy(plain.begin(), plain.end(), pieces.begin());
    // The first 16 bytes are two whole blocks and get no padding. The other 24 are also whole
    // blocks, so the final call adds a full block of padding: 24 becomes 32, and 16 + 32 makes the
    // 48 bytes compared below.
    DWORD first = 16, rest = 24;
    ASSERT_TRUE(CryptEncrypt(session.key(), 0, FALSE, 0, pieces.data(), &first, 64));
    // The capacity counts from the pointer passed, so it is the 64 bytes less the 16 already done.
    ASSERT_TRUE(CryptEncrypt(session.key(), 0, TRUE, 0, pieces.data() + 16, &rest, 48));
    EXPECT_EQ(first, 16u);
    EXPECT_EQ(rest, 32u);
    pieces.resize(48);
    EXPECT_EQ(pieces, whole);
    // The final call started the chain again: the same text enciphers the same way.
    EXPECT_EQ(session.encrypt(plain, 64), whole);
}

TEST(CryptSessionKey, BufferSizeRules)
{
    OnAMachineWithAProvider machine("strong");
    SessionKey session("sizes");

    // With no buffer the call only reports the size needed: 1024 bytes are 128 whole blocks, and
    // padding adds one more, giving 1032.
    DWORD length = 1024;
    EXPECT_TRUE(CryptEncrypt(session.key(), 0, TRUE, 0, nullptr, &length, 0));
    EXPECT_EQ(length, 1032u);

    // A full mebibyte no longer fits a mebibyte once padded; the caller's bytes stay as they were.
    Bytes buffer = counting_bytes(one_mebibyte);
    length = one_mebibyte;
    EXPECT_FALSE(CryptEncrypt(session.key(), 0, TRUE, 0, buffer.data(), &length, one_mebibyte));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(length, one_mebibyte + 8);
    EXPECT_EQ(buffer, counting_bytes(one_mebibyte));

    // A call that is not final adds no padding, so it takes whole blocks only. 12 bytes are one
    // and a half, and are refused although the buffer has room.
    length = 12;
    EXPECT_FALSE(CryptEncrypt(session.key(), 0, FALSE, 0, buffer.data(), &length, 64));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_DATA));
}

TEST(CryptSessionKey, DecryptionRefusesBadPaddingAndPartBlocks)
{
    OnAMachineWithAProvider machine("strong");
    SessionKey session("padding");
    struct Case {
        std::array<BYTE, 8> last_block;
        DWORD plain_length; // of the 16 bytes; 0: refused
    };
    // The last byte n must lie between 1 and 8, and the last n bytes must all equal n. An ending
    // of 2, 2 leaves 14 of the 16 bytes, and eight 8s leave 8. Endings 0 and 9 are out of range;
    // 1, 2 fails because the byte before the 2 is not 2, and 5, 3, 3, 4 because the 4 claims four
    // equal bytes.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 1}, 15}, {{1, 2, 3, 4, 5, 6, 2, 2}, 14}, {{8, 8, 8, 8, 8, 8, 8, 8}, 8},
        {{1, 2, 3, 4, 5, 6, 7, 0}, 0}, {{1, 2, 3, 4, 5, 6, 7, 9}, 0}, {{1, 2, 3, 4, 5, 6, 1, 2}, 0},
        {{1, 2, 3, 4, 5, 3, 3, 4}, 0},
    };
    for (const Case &c : cases) {
        // Enciphered without padding, so the block's own last bytes are what decryption checks.
        Bytes data = counting_bytes(8);
        data.insert(data.end(), c.last_block.begin(), c.last_block.end());
        DWORD length = 16;
        ASSERT_TRUE(CryptEncrypt(session.key(), 0, FALSE, 0, data.data(), &length, 16));
        // In CBC the last block is recovered from itself and the cipher block before it, so the
        // padding verdict depends on the chosen bytes and not on where the chain stood.
        length = 16;
        BOOL done = CryptDecrypt(session.key(), 0, TRUE, 0, data.data(), &length);
        bool valid = c.plain_length != 0;
        EXPECT_EQ(done != FALSE, valid);
        if (valid)
            EXPECT_EQ(length, c.plain_length);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_DATA));
        // Whatever the outcome, the next transfer starts from a fresh chain.
        Bytes plain = counting_bytes(20);
        EXPECT_EQ(session.decrypt(session.encrypt(plain, 32)).first, plain);
    }
    // A padded text holds at least one block, so a length of 0 is refused just like 7 and 12,
    // which are not multiples of 8.
    for (DWORD bad_length : {0u, 7u, 12u}) {
        Bytes data(16);
        DWORD length = bad_length;
        EXPECT_FALSE(CryptDecrypt(session.key(), 0, TRUE, 0, data.data(), &length));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_DATA));
    }
}

TEST(CryptSessionKey, AnotherPassPhraseDoesNotReadTheText)
{
    OnAMachineWithAProvider machine("strong");
    Bytes plain(1024, 0);
    Bytes cipher = SessionKey("Ahorn-41").encrypt(plain, 2048);
    // The wrong key usually fails the padding check, but garbled bytes can pass it by chance. For
    // that reason only the text is compared, and no particular error is expected.
    auto [read, error] = SessionKey("Ahorn-42").decrypt(cipher);
    EXPECT_NE(read, plain);
}

TEST(CryptSessionKey, KeyOutlivesItsHashAndAFinishedHashTakesNoMoreData)
{
    OnAMachineWithAProvider machine("strong");
    SessionKey session("hash");
    ASSERT_TRUE(session.ok());
    // The session's constructor has already derived a key from this hash. That finished it, so
    // adding data is now an error.
    BYTE more = 'x';
    EXPECT_FALSE(CryptHashData(session.hash(), &more, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH_STATE));
    // A second key from the same hash is the same key.
    HCRYPTKEY second = 0;
    ASSERT_TRUE(CryptDeriveKey(session.provider(), CALG_RC2, session.hash(), 0, &second));
    ASSERT_TRUE(CryptDestroyHash(session.hash()));
    Bytes plain = counting_bytes(30);
    Bytes cipher = session.encrypt(plain, 64);
    DWORD length = static_cast<DWORD>(cipher.size());
    // The second key reads what the session's key wrote, which shows that both are equal. It
    // happens after the hash is destroyed, so neither key depends on the hash any longer.
    ASSERT_TRUE(CryptDecrypt(second, 0, TRUE, 0, cipher.data(), &length));
    cipher.resize(length);
    EXPECT_EQ(cipher, plain);
    EXPECT_TRUE(CryptDestroyKey(second));
}

// Runs a table of calls that must fail, each with its own error code. They share one live provider
// and hash, so a refused call must leave both usable.
TEST(CryptSessionKey, RefusedCallsSayWhy)
{
    OnAMachineWithAProvider machine("strong");
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    HCRYPTHASH hash = 0, unused_hash = 0;
    HCRYPTKEY destroyed = 0, unused_key = 0;
    ASSERT_TRUE(CryptCreateHash(provider, CALG_MD5, 0, 0, &hash));
    ASSERT_TRUE(CryptDeriveKey(provider, CALG_RC2, hash, 0, &destroyed));
    // The variable keeps its value after this, and the "destroyed key" case below uses it as a
    // handle that was once valid.
    ASSERT_TRUE(CryptDestroyKey(destroyed));
    BYTE block[8] = {};
    DWORD length = 0;
    const BYTE *text = reinterpret_cast<const BYTE *>("x");
    // The error is a LONG so that one column can hold both the NTE_ and the ERROR_ codes; it is
    // cast to DWORD to match GetLastError.
    struct Case {
        const char *call;
        std::function<BOOL()> run;
        LONG error;
    };
    const Case cases[] = {
        {"SHA-1 hash", [&] { return CryptCreateHash(provider, 0x8004, 0, 0, &unused_hash); }, NTE_BAD_ALGID},
        {"hash flags", [&] { return CryptCreateHash(provider, CALG_MD5, 0, 1, &unused_hash); }, NTE_BAD_FLAGS},
        {"hash without provider", [&] { return CryptCreateHash(provider + 1000, CALG_MD5, 0, 0, &unused_hash); },
         ERROR_INVALID_HANDLE},
        {"data without hash", [&] { return CryptHashData(4711, text, 1, 0); }, NTE_BAD_HASH},
        {"key without hash", [&] { return CryptDeriveKey(provider, CALG_RC2, 4711, 0, &unused_key); }, NTE_BAD_HASH},
        {"RC4 key", [&] { return CryptDeriveKey(provider, 0x6801, hash, 0, &unused_key); }, NTE_BAD_ALGID},
        {"40-bit key asked for", [&] { return CryptDeriveKey(provider, CALG_RC2, hash, 0x00280000, &unused_key); },
         NTE_BAD_FLAGS},
        {"destroyed key", [&] { return CryptEncrypt(destroyed, 0, TRUE, 0, block, &length, sizeof(block)); },
         NTE_BAD_KEY},
        {"destroy no key", [&] { return CryptDestroyKey(4711); }, NTE_BAD_KEY},
        {"destroy no hash", [&] { return CryptDestroyHash(4711); }, NTE_BAD_HASH},
        {"release flags", [&] { return CryptReleaseContext(provider, 1); }, NTE_BAD_FLAGS},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(c.run()) << c.call;
        // Read straight after the call, before another API call can replace the code.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.call;
    }
    EXPECT_TRUE(CryptDestroyHash(hash));
    // Succeeds only because the refused release with flags 1 left the provider open.
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
}

} // namespace
