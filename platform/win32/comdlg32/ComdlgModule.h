// comdlg32.dll as a module of the process, and the extended error its dialogs leave.
#pragma once

#include "win32/BuiltinModule.h"

#include <windef.h>

namespace win32::comdlg {

extern const BuiltinModule comdlg32_module;
// Loaded on first use and kept, as a linked system library is.
HMODULE comdlg_module();
// What CommDlgExtendedError gives next on this thread.
void set_extended_error(DWORD error);

} // namespace win32::comdlg
