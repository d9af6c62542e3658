/*
 * Reads and writes single pixels by finding the row, then the bytes or bits within it, and
 * converting between the stored layout and a COLORREF. Depths of 8 bits and less go through the
 * palette, the others hold the colour itself. Coordinates are not checked, so callers must keep
 * them inside the bitmap.
 */
#include "win32/gdi32/Pixels.h"

#include <limits>

namespace gdi {
namespace {

BYTE *row_of(const Pixels &pixels, LONG y)
{
    // In a bottom-up bitmap the top row is stored last: with a height of 10, y 0 is row 9.
    LONG row = pixels.bottom_up ? pixels.height - 1 - y : y;
    return pixels.bits + static_cast<std::ptrdiff_t>(row) * pixels.stride;
}

// Palette formats pack the leftmost pixel in the highest bits of a byte.
unsigned packed_shift(LONG x, WORD bits_per_pixel)
{
    unsigned per_byte = 8 / bits_per_pixel;
    // At 4 bits, x 4 gives a shift of 4 and x 5 a shift of 0; at 1 bit, x 0 gives 7.
    return (per_byte - 1 - static_cast<unsigned>(x) % per_byte) * bits_per_pixel;
}

BYTE *packed_byte(BYTE *row, LONG x, WORD bits_per_pixel)
{
    return row + static_cast<std::ptrdiff_t>(x) * bits_per_pixel / 8;
}

unsigned read_index(const BYTE *row, LONG x, WORD bits_per_pixel)
{
    unsigned mask = (1u << bits_per_pixel) - 1;
    return (*packed_byte(const_cast<BYTE *>(row), x, bits_per_pixel) >> packed_shift(x, bits_per_pixel)) & mask;
}

void write_index(BYTE *row, LONG x, WORD bits_per_pixel, unsigned index)
{
    unsigned mask = (1u << bits_per_pixel) - 1;
    unsigned shift = packed_shift(x, bits_per_pixel);
    // Only this pixel's bits are cleared and set, so its neighbours in the same byte survive.
    BYTE *byte = packed_byte(row, x, bits_per_pixel);
    *byte = static_cast<BYTE>((*byte & ~(mask << shift)) | ((index & mask) << shift));
}

unsigned distance(const RGBQUAD &entry, COLORREF colour)
{
    int r = entry.rgbRed - GetRValue(colour);
    int g = entry.rgbGreen - GetGValue(colour);
    int b = entry.rgbBlue - GetBValue(colour);
    return static_cast<unsigned>(r * r + g * g + b * b);
}

unsigned nearest_index(std::span<const RGBQUAD> palette, COLORREF colour)
{
    unsigned best = 0;
    unsigned best_distance = std::numeric_limits<unsigned>::max();
    for (unsigned i = 0; i < palette.size(); ++i) {
        unsigned d = distance(palette[i], colour);
        // The strict comparison keeps the first of equally near entries. An empty palette gives
        // index 0.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// 16-bit pixels are 5-5-5 with red highest, as BI_RGB has them.
constexpr unsigned five_bits = 0x1f;

COLORREF read_555(WORD value)
{
    // The top bits are repeated at the bottom so that the range is filled: 31 becomes 255, where a
    // shift alone would stop at 248.
    auto widen = [](unsigned v) { return static_cast<BYTE>((v << 3) | (v >> 2)); };
    return RGB(widen((value >> 10) & five_bits), widen((value >> 5) & five_bits), widen(value & five_bits));
}

WORD write_555(COLORREF colour)
{
    // The low three bits of each channel are lost, so 200 is stored as 25 and read back as 206.
    return static_cast<WORD>(((GetRValue(colour) >> 3) << 10) | ((GetGValue(colour) >> 3) << 5) |
                             (GetBValue(colour) >> 3));
}

} // namespace

LONG row_bytes(LONG width, WORD bits_per_pixel, LONG alignment)
{
    LONG bits = width * bits_per_pixel;
    LONG bytes = (bits + 7) / 8;
    // Rounds up twice, to whole bytes and then to the alignment. Three pixels at 24 bits take 9
    // bytes, padded to 12 for an alignment of 4 and to 10 for 2.
    return (bytes + alignment - 1) / alignment * alignment;
}

bool supported_depth(WORD bits_per_pixel)
{
    switch (bits_per_pixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

COLORREF colour_of(const RGBQUAD &entry)
{
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

RGBQUAD entry_of(COLORREF colour)
{
    return RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

std::vector<RGBQUAD> monochrome_palette()
{
    return {entry_of(RGB(0, 0, 0)), entry_of(RGB(255, 255, 255))};
}

COLORREF read_pixel(const Pixels &pixels, LONG x, LONG y)
{
    const BYTE *row = row_of(pixels, y);
    switch (pixels.bits_per_pixel) {
    case 32:
    case 24: {
        const BYTE *p = row + static_cast<std::ptrdiff_t>(x) * (pixels.bits_per_pixel / 8);
        return RGB(p[2], p[1], p[0]);
    }
    case 16: {
        const BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        return read_555(static_cast<WORD>(p[0] | (p[1] << 8)));
    }
    default: {
        unsigned index = read_index(row, x, pixels.bits_per_pixel);
        // An index beyond a short palette reads as black and not past its end.
        return index < pixels.palette.size() ? colour_of(pixels.palette[index]) : RGB(0, 0, 0);
    }
    }
}

void write_pixel(const Pixels &pixels, LONG x, LONG y, COLORREF colour)
{
    BYTE *row = row_of(pixels, y);
    switch (pixels.bits_per_pixel) {
    case 32:
    case 24: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * (pixels.bits_per_pixel / 8);
        // Bytes are stored blue first. At 32 bits the fourth byte is left as it was, so alpha
        // already there is kept.
        p[0] = GetBValue(colour);
        p[1] = GetGValue(colour);
        p[2] = GetRValue(colour);
        return;
    }
    case 16: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        WORD value = write_555(colour);
        p[0] = LOBYTE(value);
        p[1] = LOBYTE(value >> 8);
        return;
    }
    default:
        write_index(row, x, pixels.bits_per_pixel, nearest_index(pixels.palette, colour));
    }
}

} // namespace gdi
