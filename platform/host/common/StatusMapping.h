// NTSTATUS to Win32 error, as the user-mode layer reports kernel failures through GetLastError.
#pragma once

#include <ntdef.h>

namespace host {

// An unlisted status becomes ERROR_GEN_FAILURE, so that a
// program sees a failure rather than success.
DWORD win32_error_of(NTSTATUS status);

} // namespace host
