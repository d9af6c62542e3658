// Bitmaps from bytes: a .bmp file, or a packed DIB (the info header, colour masks, colour table
// and bits one after another, as an RT_BITMAP resource and an icon image hold them).
#pragma once

#include "win32/gdi32/Objects.h"
#include "win32/gdi32/images/ImageError.h"

#include <span>

namespace gdi::images {

// Every decoded bitmap is a 32-bit top-down DIB; the fourth byte of each pixel is its alpha
// where the source had one, else 0.
struct DecodedDib {
    Bitmap bitmap;
    WORD source_depth = 0;
    bool has_alpha = false;
};

// Decoded pixels are limited beyond the side limit too, so that a small run-length file cannot
// ask for a gigabyte.
constexpr std::size_t largest_area = std::size_t{1} << 24;

ImageResult<DecodedDib> decode_bmp_file(std::span<const BYTE> bytes);
ImageResult<DecodedDib> decode_packed_dib(std::span<const BYTE> bytes);

// An icon image: a packed DIB whose header counts the colour rows and the mask rows together,
// with the 1-bit AND mask after the colour bits. The mask comes back as a 1-bit top-down bitmap,
// 1 where the icon is transparent.
struct DecodedIconImage {
    DecodedDib colour;
    Bitmap mask;
};

ImageResult<DecodedIconImage> decode_icon_image(std::span<const BYTE> bytes);

} // namespace gdi::images
