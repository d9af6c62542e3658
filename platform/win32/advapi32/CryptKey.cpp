// Session keys derived from a hash, and the encryption and decryption under them.
#include "win32/advapi32/CryptHandles.h"
#include "win32/advapi32/CryptHash.h"
#include "win32/advapi32/Rc2Cbc.h"

#include <windows.h>

#include <algorithm>

namespace win32::crypt {
namespace {

constexpr DWORD rc2_key_length = 16;
constexpr int strong_effective_bits = 128;
// The base provider keys RC2 with 40 bits of the hash value, filled up to a full key with a
// salt of zeros.
constexpr DWORD base_key_bytes = 5;
constexpr int base_effective_bits = 40;

CryptHandles<Rc2Cbc> &keys()
{
    static CryptHandles<Rc2Cbc> table;
    return table;
}

// The hash value is long enough for either key, so its first bytes are the key material.
std::shared_ptr<Rc2Cbc> derive_rc2(Md5Hash &hash)
{
    static_assert(MD5_DIGEST_LENGTH == rc2_key_length);
    LockedSecret<std::array<BYTE, rc2_key_length>> key;
    const Md5Value &value = hash.value();
    if (hash.provider().strength == KeyStrength::strong) {
        std::copy(value.begin(), value.end(), key.get().begin());
        return std::make_shared<Rc2Cbc>(key.get(), strong_effective_bits);
    }
    std::copy_n(value.begin(), base_key_bytes, key.get().begin());
    return std::make_shared<Rc2Cbc>(key.get(), base_effective_bits);
}

DWORD check_cipher_call(const Rc2Cbc *key, HCRYPTHASH hash, DWORD flags, const DWORD *length)
{
    if (key == nullptr)
        return static_cast<DWORD>(NTE_BAD_KEY);
    // Hashing the plain text on the way is not offered by this provider.
    if (hash != 0)
        return static_cast<DWORD>(NTE_BAD_HASH);
    if (flags != 0)
        return static_cast<DWORD>(NTE_BAD_FLAGS);
    if (length == nullptr)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

BOOL fail_with(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace
} // namespace win32::crypt

using namespace win32::crypt;
using win32::Result;

BOOL WINAPI CryptDeriveKey(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTHASH hBaseData, DWORD dwFlags, HCRYPTKEY *phKey)
{
    if (!find_context(hProv))
        return fail_with(ERROR_INVALID_HANDLE);
    std::shared_ptr<Md5Hash> hash = find_hash(hBaseData);
    if (!hash)
        return fail_with(static_cast<DWORD>(NTE_BAD_HASH));
    if (phKey == nullptr)
        return fail_with(ERROR_INVALID_PARAMETER);
    if (Algid != CALG_RC2)
        return fail_with(static_cast<DWORD>(NTE_BAD_ALGID));
    // Only the provider's default key length, salt and mode are offered.
    if (dwFlags != 0)
        return fail_with(static_cast<DWORD>(NTE_BAD_FLAGS));
    *phKey = keys().insert(derive_rc2(*hash));
    return TRUE;
}

BOOL WINAPI CryptEncrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE *pbData, DWORD *pdwDataLen,
                         DWORD dwBufLen)
{
    std::shared_ptr<Rc2Cbc> key = keys().find(hKey);
    if (DWORD error = check_cipher_call(key.get(), hHash, dwFlags, pdwDataLen); error != ERROR_SUCCESS)
        return fail_with(error);
    DWORD needed = Rc2Cbc::encrypted_length(*pdwDataLen, Final != FALSE);
    if (needed < *pdwDataLen)
        return fail_with(static_cast<DWORD>(NTE_BAD_LEN));
    // Without a buffer the caller asks for the size only.
    if (pbData == nullptr) {
        *pdwDataLen = needed;
        return TRUE;
    }
    if (needed > dwBufLen) {
        *pdwDataLen = needed;
        return fail_with(ERROR_MORE_DATA);
    }
    Result<DWORD> done = key->encrypt(pbData, *pdwDataLen, Final != FALSE);
    if (!done)
        return fail_with(done.error());
    *pdwDataLen = done.value();
    return TRUE;
}

BOOL WINAPI CryptDecrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE *pbData, DWORD *pdwDataLen)
{
    std::shared_ptr<Rc2Cbc> key = keys().find(hKey);
    if (DWORD error = check_cipher_call(key.get(), hHash, dwFlags, pdwDataLen); error != ERROR_SUCCESS)
        return fail_with(error);
    if (pbData == nullptr && *pdwDataLen != 0)
        return fail_with(ERROR_INVALID_PARAMETER);
    Result<DWORD> done = key->decrypt(pbData, *pdwDataLen, Final != FALSE);
    if (!done)
        return fail_with(done.error());
    *pdwDataLen = done.value();
    return TRUE;
}

BOOL WINAPI CryptDestroyKey(HCRYPTKEY hKey)
{
    if (!keys().erase(hKey))
        return fail_with(static_cast<DWORD>(NTE_BAD_KEY));
    return TRUE;
}
