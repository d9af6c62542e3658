// The default window procedure's part in menus: the keys and clicks that open the menu bar.
#pragma once

#include <windows.h>

#include <optional>

namespace win32::ui {

// DefWindowProcA's answer for a message of the menu bar's, or none for any other message.
std::optional<LRESULT> default_menu_handling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32::ui
