// A toolbar's tool tips while no tool-tip control stands behind it: the backing asks for the
// tip of the button under the mouse and shows it itself.
#pragma once

#include <windows.h>

#include <string>

namespace win32::ui {

// The tip the toolbar's parent gives (TTN_GETDISPINFO) for the button at a client point of a
// TBSTYLE_TOOLTIPS toolbar; empty where there is none.
std::string toolbar_tip_at(HWND toolbar, POINT point);

} // namespace win32::ui
