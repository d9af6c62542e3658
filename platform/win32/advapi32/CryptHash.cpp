/*
 * Serves the CryptoAPI hash calls with MD5 objects kept in one handle table for the process.
 * CryptCreateHash checks the request and stores a new object, CryptHashData feeds it, and asking
 * for its value finishes it. Each object has its own lock, so threads may share a hash.
 */
#include "win32/advapi32/CryptHash.h"

#include "win32/advapi32/CryptHandles.h"

#include <windows.h>

namespace win32::crypt {
namespace {

CryptHandles<Md5Hash> &hashes()
{
    static CryptHandles<Md5Hash> table;
    return table;
}

} // namespace

// Holding the provider keeps its context alive after the program releases the provider handle; key
// derivation still reads the strength from it.
Md5Hash::Md5Hash(std::shared_ptr<const ProviderContext> provider) : provider_(std::move(provider))
{
    MD5_Init(&state_.get());
}

bool Md5Hash::add(std::span<const BYTE> data)
{
    std::lock_guard guard(lock_);
    if (finished_)
        return false;
    MD5_Update(&state_.get(), data.data(), data.size());
    return true;
}

const Md5Value &Md5Hash::value()
{
    std::lock_guard guard(lock_);
    if (!finished_) {
        // MD5_Final uses up the running state, so it runs once and later calls return the stored
        // digest.
        MD5_Final(value_.get().data(), &state_.get());
        finished_ = true;
    }
    // The reference outlives the lock. That works because the digest no longer changes once
    // finished_ is set, but the caller must keep the hash object alive while reading it.
    return value_.get();
}

std::shared_ptr<Md5Hash> find_hash(HCRYPTHASH hash)
{
    return hashes().find(hash);
}

} // namespace win32::crypt

using namespace win32::crypt;

BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH *phHash)
{
    // The checks below run in order and the first failure decides the error: a bad provider handle
    // is reported even when phHash is null too.
    std::shared_ptr<const ProviderContext> provider = find_context(hProv);
    DWORD error = ERROR_SUCCESS;
    if (!provider)
        error = ERROR_INVALID_HANDLE;
    else if (phHash == nullptr)
        error = ERROR_INVALID_PARAMETER;
    else if (Algid != CALG_MD5)
        error = static_cast<DWORD>(NTE_BAD_ALGID);
    else if (hKey != 0) // only keyed hashes take a key, and MD5 is not one
        error = static_cast<DWORD>(NTE_BAD_KEY);
    else if (dwFlags != 0)
        error = static_cast<DWORD>(NTE_BAD_FLAGS);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    *phHash = hashes().insert(std::make_shared<Md5Hash>(std::move(provider)));
    return TRUE;
}

BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE *pbData, DWORD dwDataLen, DWORD dwFlags)
{
    // This reference keeps the object alive if another thread destroys the handle during the call.
    std::shared_ptr<Md5Hash> hash = find_hash(hHash);
    // Null data passes with a length of 0 and is refused with any other. NTE_BAD_HASH_STATE means
    // the value was already taken.
    DWORD error = ERROR_SUCCESS;
    if (!hash)
        error = static_cast<DWORD>(NTE_BAD_HASH);
    else if (dwFlags != 0)
        error = static_cast<DWORD>(NTE_BAD_FLAGS);
    else if (pbData == nullptr && dwDataLen != 0)
        error = ERROR_INVALID_PARAMETER;
    else if (!hash->add({pbData, dwDataLen}))
        error = static_cast<DWORD>(NTE_BAD_HASH_STATE);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash)
{
    if (!hashes().erase(hHash)) {
        SetLastError(static_cast<DWORD>(NTE_BAD_HASH));
        return FALSE;
    }
    return TRUE;
}
