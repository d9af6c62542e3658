// The machine's cryptographic service provider: contexts, key containers and random bytes.
#pragma once

#include <windef.h>
#include <wincrypt.h>

#include <memory>

namespace win32::crypt {

// How long the provider's session keys are: the strong provider keys RC2 with all 128 bits of
// an MD5 value, the base provider with 40 of them and a salt of zeros. machine.conf says which
// one a machine has.
enum class KeyStrength { strong, base };

struct ProviderContext {
    KeyStrength strength = KeyStrength::strong;
};

std::shared_ptr<const ProviderContext> find_context(HCRYPTPROV provider);

// Lets a test take the provider away, as on a machine whose CSP is missing or broken.
void set_provider_available(bool available);

} // namespace win32::crypt
