// Making bitmaps: device-dependent ones (top-down, rows padded to two bytes) and DIBs (rows
// padded to four bytes, top-down or bottom-up as the header's height sign says).
#pragma once

#include "win32/gdi32/Objects.h"

#include <span>

namespace gdi {

// Larger requests are refused rather than allocated: no screen or resource is near this.
constexpr LONG largest_side = 16384;

std::optional<Bitmap> make_device_bitmap(LONG width, LONG height, WORD bits_per_pixel);
// `height` as BITMAPINFOHEADER has it: negative for top-down rows.
std::optional<Bitmap> make_dib(LONG width, LONG height, WORD bits_per_pixel, std::span<const RGBQUAD> palette);

// A copy stretched to `width` x `height`, each pixel taken from the nearest source pixel, the
// fourth byte of 32-bit pixels with it; of the source's depth and row order. None for a size
// no bitmap may have.
std::optional<Bitmap> stretched(Bitmap source, LONG width, LONG height);

} // namespace gdi
