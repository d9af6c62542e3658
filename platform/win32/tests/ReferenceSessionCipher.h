// What the machine's provider must give for a session key derived from a pass phrase, computed
// with OpenSSL's EVP calls apart from the provider's own code: MD5 of the phrase keys RC2, CBC
// from a zero IV with PKCS#5 padding.
#pragma once

#include <windows.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace win32::testing {

inline std::array<BYTE, 16> reference_md5(const std::string &text)
{
    std::array<BYTE, 16> value{};
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), value.data(), &length, EVP_md5(), nullptr), 1);
    return value;
}

// RC2-CBC from a zero IV with PKCS#5 padding; RC2 lives in OpenSSL's legacy provider.
inline std::vector<BYTE> reference_rc2(const std::array<BYTE, 16> &key, size_t effective_bits,
                                       const std::vector<BYTE> &plain)
{
    static OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER *standard = OSSL_PROVIDER_load(nullptr, "default");
    EXPECT_NE(legacy, nullptr);
    EXPECT_NE(standard, nullptr);
    EVP_CIPHER *rc2 = EVP_CIPHER_fetch(nullptr, "RC2-CBC", nullptr);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    size_t key_length = key.size();
    OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t("keylen", &key_length),
                           OSSL_PARAM_construct_size_t("keybits", &effective_bits), OSSL_PARAM_construct_end()};
    std::array<BYTE, 8> iv{};
    std::vector<BYTE> out(plain.size() + 8);
    int written = 0, last = 0;
    EXPECT_EQ(EVP_EncryptInit_ex2(context, rc2, nullptr, nullptr, params), 1);
    EXPECT_EQ(EVP_EncryptInit_ex2(context, nullptr, key.data(), iv.data(), nullptr), 1);
    EXPECT_EQ(EVP_EncryptUpdate(context, out.data(), &written, plain.data(), static_cast<int>(plain.size())), 1);
    EXPECT_EQ(EVP_EncryptFinal_ex(context, out.data() + written, &last), 1);
    out.resize(static_cast<size_t>(written + last));
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(rc2);
    return out;
}

// What a strong provider keys RC2 with: all 16 bytes of the MD5 value, 128 effective bits; a
// base provider: 5 of them and 11 zero salt bytes, 40 effective bits.
inline std::vector<BYTE> reference_cipher_text(const std::string &strength, const std::string &pass_phrase,
                                               const std::vector<BYTE> &plain)
{
    std::array<BYTE, 16> key = reference_md5(pass_phrase);
    if (strength == "strong")
        return reference_rc2(key, 128, plain);
    std::fill(key.begin() + 5, key.end(), 0);
    return reference_rc2(key, 40, plain);
}

} // namespace win32::testing
