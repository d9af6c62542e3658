#include "win32/shell32/ShellModule.h"

#include "win32/BuiltinModule.h"

#include <windows.h>

namespace win32::shell {

// Programs link shell32's calls rather than look them up, so the module exports none.
const BuiltinModule shell32_module{"shell32.dll", {}};

HMODULE shell_module()
{
    static HMODULE module = LoadLibraryA("shell32.dll");
    return module;
}

} // namespace win32::shell
