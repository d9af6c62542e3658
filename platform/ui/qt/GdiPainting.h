// gdi32's drawing by Qt, for programs and tests that include no Qt themselves.
#pragma once

#include <windef.h>

#include <string>

namespace ui::qt {

// Makes memory device contexts and DIB sections draw through Qt from now on, starting a
// QGuiApplication on the calling thread when the process has none.
void use_qt_painting();

// A bitmap, or the bitmap selected into a memory device context, as a PNG file.
bool save_png(HBITMAP bitmap, const std::string &path);
bool save_png(HDC memory_dc, const std::string &path);

} // namespace ui::qt
