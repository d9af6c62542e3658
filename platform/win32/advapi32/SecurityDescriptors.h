// A caller's security descriptor, absolute or self-relative, as checked self-relative bytes.
#pragma once

#include "base/SecurityDescriptor.h"

#include <windows.h>

namespace win32::advapi32 {

// Nothing when the descriptor or a part it names is malformed.
std::optional<platform::security::DescriptorParts> parts_of(PSECURITY_DESCRIPTOR descriptor);

} // namespace win32::advapi32
