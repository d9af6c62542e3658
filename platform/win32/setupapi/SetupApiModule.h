// setupapi.dll and cfgmgr32.dll as built-in modules: the configuration manager's calls are
// exported by both, as programs bind them from either.
#pragma once

#include "win32/BuiltinModule.h"

namespace win32::setupapi {

extern const BuiltinModule setupapi_module;
extern const BuiltinModule cfgmgr32_module;

} // namespace win32::setupapi
