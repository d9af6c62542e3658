// What the window station hears of this process's top-level windows. Each call does nothing
// for a child window or while no station link is installed.
#pragma once

#include <windows.h>

namespace win32::ui {

void report_created(HWND window);
void report_changed(HWND window);
void report_destroyed(HWND window);

} // namespace win32::ui
