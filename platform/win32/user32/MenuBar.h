// The default window procedure's part in menus: the keys and clicks that open the menu bar.
#pragma once

#include <windows.h>

#include <optional>

namespace win32::ui {

// DefWindowProcA's answer for a message that opens the menu bar, or none for one it leaves to
// the rest of the default procedure (Alt with other keys, other system commands).
std::optional<LRESULT> default_menu_handling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32::ui
