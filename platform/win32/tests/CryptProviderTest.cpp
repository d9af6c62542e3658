/*
 * Follows a provider handle through the Win32 crypt calls: a verification context is acquired,
 * yields random bytes and is released, after which the same handle value is refused. A second
 * group covers failed acquisition, for an unsupported provider type and while the provider is
 * switched off.
 */
#include "win32/advapi32/CryptProvider.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

TEST(CryptProvider, VerificationContextGivesFreshRandomBytes)
{
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    std::array<BYTE, 64> first{}, second{};
    ASSERT_TRUE(CryptGenRandom(provider, first.size(), first.data()));
    ASSERT_TRUE(CryptGenRandom(provider, second.size(), second.data()));
    EXPECT_NE(first, second);
    EXPECT_NE(first, (std::array<BYTE, 64>{}));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    // The variable still holds the old handle value after the release, so this call shows that a
    // stale handle is refused.
    EXPECT_FALSE(CryptGenRandom(provider, first.size(), first.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(CryptProvider, RefusesOtherProviderTypesAndAMissingProvider)
{
    HCRYPTPROV provider = 0;
    EXPECT_FALSE(CryptAcquireContextA(&provider, nullptr, nullptr, 24, CRYPT_VERIFYCONTEXT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_PROV_TYPE));

    // Availability is set by a free function, not through a handle, so it must be turned on again
    // before the last acquisition can succeed.
    win32::crypt::set_provider_available(false);
    EXPECT_FALSE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    win32::crypt::set_provider_available(true);
    EXPECT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
}

} // namespace
