// The machine's cryptographic service provider: contexts and the random-number generator.
#pragma once

#include <windef.h>

namespace win32::crypt {

// Lets a test take the provider away, as on a machine whose CSP is missing or broken.
void set_provider_available(bool available);

} // namespace win32::crypt
