// The font a control draws its text with, as WM_GETFONT names it: the application's font (the
// system's) when the control has none of its own.
#pragma once

#include <windows.h>

#include <QFont>

namespace ui::qt {

QFont font_of_control(HWND control);

} // namespace ui::qt
