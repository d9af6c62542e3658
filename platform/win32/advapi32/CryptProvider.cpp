#include "win32/advapi32/CryptProvider.h"

#include <windows.h>

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

namespace win32::crypt {
namespace {

std::atomic<bool> provider_available{true};

struct ContextTable {
    std::mutex lock;
    HCRYPTPROV next = 1;
    std::set<HCRYPTPROV> open;
};

ContextTable &contexts()
{
    static ContextTable table;
    return table;
}

bool is_open(HCRYPTPROV provider)
{
    ContextTable &t = contexts();
    std::lock_guard guard(t.lock);
    return t.open.count(provider) != 0;
}

// The bytes come from the kernel's generator; what the caller left in the buffer is only
// extra seed, so it is simply overwritten.
bool fill_random(BYTE *buffer, DWORD length)
{
    DWORD filled = 0;
    while (filled < length) {
        ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<DWORD>(got);
    }
    return true;
}

} // namespace

void set_provider_available(bool available)
{
    provider_available = available;
}

} // namespace win32::crypt

using namespace win32::crypt;

BOOL WINAPI CryptAcquireContextA(HCRYPTPROV *phProv, LPCSTR, LPCSTR, DWORD dwProvType, DWORD dwFlags)
{
    if (dwProvType != PROV_RSA_FULL || !provider_available) {
        SetLastError(static_cast<DWORD>(NTE_BAD_PROV_TYPE));
        return FALSE;
    }
    if (dwFlags != CRYPT_VERIFYCONTEXT) {
        SetLastError(static_cast<DWORD>(NTE_BAD_FLAGS));
        return FALSE;
    }
    ContextTable &t = contexts();
    std::lock_guard guard(t.lock);
    *phProv = t.next++;
    t.open.insert(*phProv);
    return TRUE;
}

BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD)
{
    ContextTable &t = contexts();
    std::lock_guard guard(t.lock);
    if (t.open.erase(hProv) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CryptGenRandom(HCRYPTPROV hProv, DWORD dwLen, BYTE *pbBuffer)
{
    if (!is_open(hProv)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!fill_random(pbBuffer, dwLen)) {
        SetLastError(static_cast<DWORD>(NTE_FAIL));
        return FALSE;
    }
    return TRUE;
}
