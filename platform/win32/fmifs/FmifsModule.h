// fmifs.dll, the formatting library, as a built-in module.
#pragma once

#include "win32/BuiltinModule.h"

namespace win32::fmifs {

extern const BuiltinModule fmifs_module;

} // namespace win32::fmifs
