// The window model drawn and driven by Qt Widgets, for programs and tests that include no Qt.
#pragma once

#include <windef.h>

#include <string>

namespace ui::qt {

// Made once, at the start of the program, on the thread that is to run every window: starts the
// QApplication with the one look, makes gdi32 draw through Qt and installs the backing. `argc`
// and `argv` must live as long as the program (main's do).
void use_qt_backing(int &argc, char **argv);

// What the window shows now, its children with it, as a PNG file.
bool save_window_png(HWND window, const std::string &path);

} // namespace ui::qt
