// TTF_SUBCLASS: a tool tip hears the mouse messages of a tool's window by standing in front of
// its procedure. One stand-in per window serves every tool tip that asked for it, and leaves
// the window's own procedure in place again when the last one goes or the window does.
#pragma once

#include <windows.h>

namespace win32::ui {

void relay_mouse_of(HWND tool_window, HWND tip);
void stop_relaying(HWND tool_window, HWND tip);
// Every window `tip` listened to, let go as the tip is destroyed.
void stop_relaying_all(HWND tip);

} // namespace win32::ui
