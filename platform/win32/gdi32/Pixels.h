// One pixel of a bitmap in any of the layouts gdi32 keeps, read and written as a COLORREF.
#pragma once

#include "win32/gdi32/Canvas.h"

#include <vector>

namespace gdi {

// Bytes in a row of `width` pixels, padded to `alignment` bytes (4 for DIBs, 2 for the
// bitmaps CreateBitmap takes).
LONG row_bytes(LONG width, WORD bits_per_pixel, LONG alignment);
bool supported_depth(WORD bits_per_pixel);

COLORREF read_pixel(const Pixels &pixels, LONG x, LONG y);
// Palette formats take the entry nearest the colour.
void write_pixel(const Pixels &pixels, LONG x, LONG y, COLORREF colour);

// The two entries of a monochrome device bitmap: black for 0 bits, white for 1.
std::vector<RGBQUAD> monochrome_palette();
COLORREF colour_of(const RGBQUAD &entry);
RGBQUAD entry_of(COLORREF colour);

} // namespace gdi
