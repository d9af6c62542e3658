/*
 * Opens and releases provider contexts and fills buffers with random bytes. Acquiring one checks
 * the provider's type and name against the machine's configuration, finds or creates the key
 * container, and then stores a context with the key strength in the handle table. Hash and key
 * calls look that context up through find_context.
 */
#include "win32/advapi32/CryptProvider.h"

#include "host/common/MachineConfig.h"
#include "win32/ProcessEnvironment.h"
#include "win32/advapi32/CryptHandles.h"
#include "win32/advapi32/KeyContainers.h"

#include <windows.h>

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <strings.h>

namespace win32::crypt {
namespace {

// While this is false, new contexts are refused with NTE_BAD_PROV_TYPE; those already open go on
// working.
std::atomic<bool> provider_available{true};

CryptHandles<const ProviderContext> &contexts()
{
    static CryptHandles<const ProviderContext> table;
    return table;
}

// The bytes come from the kernel's generator; what the caller left in the buffer is only
// extra seed, so it is simply overwritten.
bool fill_random(BYTE *buffer, DWORD length)
{
    DWORD filled = 0;
    // getrandom may return fewer bytes than asked, so each turn continues where the last one
    // stopped: 256 bytes of 300 leave 44 for the next.
    while (filled < length) {
        ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got < 0) {
            // A signal that arrived before any byte was delivered is no failure, so the call is
            // repeated.
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<DWORD>(got);
    }
    return true;
}

KeyStrength strength_of(const host::MachineConfig &config)
{
    // Only the exact text "base" selects the base strength; any other setting gives strong keys.
    return config.provider_strength == "base" ? KeyStrength::base : KeyStrength::strong;
}

// The NTE codes are negative LONG values while errors travel as DWORD; the cast keeps their bits.
Result<bool> refused(LONG error)
{
    return platform::fail(static_cast<DWORD>(error));
}

// A context opens a container of the user's store: the one named, else the one named after the
// user. A verification context needs none, and may name none.
Result<bool> open_container(const host::MachineConfig &config, LPCSTR container, DWORD flags)
{
    // An empty name counts as no name, just as null does.
    bool named = container != nullptr && *container != '\0';
    // The flags are compared whole, so CRYPT_VERIFYCONTEXT joined with another flag falls through
    // to the next check and fails there.
    if (flags == CRYPT_VERIFYCONTEXT)
        return named ? refused(NTE_BAD_FLAGS) : Result<bool>(true);
    if (flags != 0 && flags != CRYPT_NEWKEYSET)
        return refused(NTE_BAD_FLAGS);
    KeyContainers store(program_machine(), config.user_name);
    std::string name = named ? std::string(container) : config.user_name;
    // Asked before both paths below, so a name the store cannot hold is reported as a bad
    // parameter and not as a missing container.
    if (!store.can_hold(name))
        return refused(NTE_BAD_KEYSET_PARAM);
    if (flags == CRYPT_NEWKEYSET)
        return store.create(name);
    return store.exists(name) ? Result<bool>(true) : refused(NTE_BAD_KEYSET);
}

Result<HCRYPTPROV> acquire_context(LPCSTR container, LPCSTR provider, DWORD type, DWORD flags)
{
    if (type != PROV_RSA_FULL || !provider_available)
        return platform::fail(static_cast<DWORD>(NTE_BAD_PROV_TYPE));
    // A program that finds no machine.conf runs on the default machine.
    auto loaded = host::load_machine_config(host::MachineLayout{program_machine()}.config());
    host::MachineConfig config = loaded ? loaded.value() : host::MachineConfig{};
    // A null name accepts whatever provider the machine is configured with; a given one must match
    // it, apart from case.
    if (provider != nullptr && strcasecmp(provider, config.provider_name.c_str()) != 0)
        return platform::fail(static_cast<DWORD>(NTE_KEYSET_NOT_DEF));
    // Done before the context is made, so a refused container leaves no handle behind.
    Result<bool> opened = open_container(config, container, flags);
    if (!opened)
        return platform::fail(opened.error());
    auto context = std::make_shared<ProviderContext>();
    context->strength = strength_of(config);
    return contexts().insert(std::move(context));
}

} // namespace

std::shared_ptr<const ProviderContext> find_context(HCRYPTPROV provider)
{
    return contexts().find(provider);
}

void set_provider_available(bool available)
{
    provider_available = available;
}

} // namespace win32::crypt

using namespace win32::crypt;
using win32::Result;

BOOL WINAPI CryptAcquireContextA(HCRYPTPROV *phProv, LPCSTR szContainer, LPCSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags)
{
    if (phProv == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Result<HCRYPTPROV> acquired = acquire_context(szContainer, szProvider, dwProvType, dwFlags);
    if (!acquired) {
        SetLastError(acquired.error());
        return FALSE;
    }
    *phProv = acquired.value();
    return TRUE;
}

BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags)
{
    if (dwFlags != 0) {
        SetLastError(static_cast<DWORD>(NTE_BAD_FLAGS));
        return FALSE;
    }
    // Drops only the table's reference: a hash made under this context still holds it.
    if (!contexts().erase(hProv)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CryptGenRandom(HCRYPTPROV hProv, DWORD dwLen, BYTE *pbBuffer)
{
    // The handle is only checked for being open; the bytes do not depend on which context it
    // names. A length of 0 succeeds without touching the buffer.
    if (!find_context(hProv)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!fill_random(pbBuffer, dwLen)) {
        SetLastError(static_cast<DWORD>(NTE_FAIL));
        return FALSE;
    }
    return TRUE;
}
