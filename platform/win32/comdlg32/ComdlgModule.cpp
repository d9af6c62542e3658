#include "win32/comdlg32/ComdlgModule.h"

#include <windows.h>

namespace win32::comdlg {
namespace {

thread_local DWORD extended_error = 0;

} // namespace

// Programs link the dialogs' calls rather than look them up, so the module exports none.
const BuiltinModule comdlg32_module{"comdlg32.dll", {}};

HMODULE comdlg_module()
{
    static HMODULE module = LoadLibraryA("comdlg32.dll");
    return module;
}

void set_extended_error(DWORD error)
{
    extended_error = error;
}

} // namespace win32::comdlg

DWORD WINAPI CommDlgExtendedError()
{
    return win32::comdlg::extended_error;
}
