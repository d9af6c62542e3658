// How the default procedure erases a background with its class's brush. Brushes and drawing are
// gdi32's, which user32 does not link; the layer that links both installs the filler.
#pragma once

#include <windows.h>

namespace win32::ui {

using BrushFiller = void (*)(HDC dc, const RECT &area, HBRUSH brush);

// Until one is installed, WM_ERASEBKGND reports the class brush's erase without drawing it.
void set_brush_filler(BrushFiller filler);
void fill_with_brush(HDC dc, const RECT &area, HBRUSH brush);

} // namespace win32::ui
