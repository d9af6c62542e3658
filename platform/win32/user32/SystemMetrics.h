// The one screen of the machine.
#pragma once

#include <windef.h>

namespace win32::ui {

constexpr LONG screen_width = 1024;
constexpr LONG screen_height = 768;

} // namespace win32::ui
