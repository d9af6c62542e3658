// shell32.dll as a module of the process: what its own resources are found by.
#pragma once

#include "win32/BuiltinModule.h"

#include <windef.h>

namespace win32::shell {

extern const BuiltinModule shell32_module;

// Loaded on first use and kept for the life of the process, as a linked system library is.
HMODULE shell_module();

} // namespace win32::shell
