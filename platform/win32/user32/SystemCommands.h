// The default procedure's part in closing a window as a person does: Alt+F4 asks the top-level
// window for SC_CLOSE, and SC_CLOSE (from the key, the title bar's button or the window menu)
// becomes WM_CLOSE, which the window may refuse.
#pragma once

#include <windows.h>

#include <optional>

namespace win32::ui {

std::optional<LRESULT> default_system_command(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32::ui
