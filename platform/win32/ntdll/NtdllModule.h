#pragma once

#include "win32/BuiltinModule.h"

namespace win32::ntdll {

// ntdll.dll: the native calls programs load by name.
extern const BuiltinModule ntdll_module;

} // namespace win32::ntdll
