#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Pixels.h"

#include <cstdlib>

namespace gdi {
namespace {

constexpr LONG device_row_alignment = 2;
constexpr LONG dib_row_alignment = 4;

bool acceptable(LONG width, LONG height, WORD bits_per_pixel)
{
    return width > 0 && height > 0 && width <= largest_side && height <= largest_side &&
           supported_depth(bits_per_pixel);
}

Bitmap blank(LONG width, LONG height, WORD bits_per_pixel, LONG alignment)
{
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bits_per_pixel = bits_per_pixel;
    bitmap.stride = row_bytes(width, bits_per_pixel, alignment);
    bitmap.bits.assign(static_cast<std::size_t>(bitmap.stride) * static_cast<std::size_t>(height), 0);
    return bitmap;
}

} // namespace

std::optional<Bitmap> make_device_bitmap(LONG width, LONG height, WORD bits_per_pixel)
{
    if (!acceptable(width, height, bits_per_pixel))
        return std::nullopt;
    Bitmap bitmap = blank(width, height, bits_per_pixel, device_row_alignment);
    if (bits_per_pixel == 1)
        bitmap.palette = monochrome_palette();
    return bitmap;
}

std::optional<Bitmap> make_dib(LONG width, LONG height, WORD bits_per_pixel, std::span<const RGBQUAD> palette)
{
    if (height == 0 || height < -largest_side || !acceptable(width, std::abs(height), bits_per_pixel))
        return std::nullopt;
    Bitmap bitmap = blank(width, std::abs(height), bits_per_pixel, dib_row_alignment);
    bitmap.bottom_up = height > 0;
    bitmap.dib_section = true;
    if (bits_per_pixel <= 8) {
        std::size_t entries = std::size_t{1} << bits_per_pixel;
        bitmap.palette.assign(palette.begin(), palette.begin() + std::min(palette.size(), entries));
        bitmap.palette.resize(entries, RGBQUAD{});
    }
    return bitmap;
}

} // namespace gdi
