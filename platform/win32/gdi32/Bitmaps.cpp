/*
 * Allocates bitmaps as zero-filled pixel buffers and makes resized copies of them. Both makers
 * check the request first and then share one routine for fields and storage; they differ in row
 * padding, row order and palette. Stretching goes through the DIB maker and then copies pixel by
 * pixel. A refused size or depth comes back as an empty optional.
 */
#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Pixels.h"

#include <cstdlib>

namespace gdi {
namespace {

// A 1-bit row of 10 pixels takes 2 bytes with this padding and 4 with the DIB one.
constexpr LONG device_row_alignment = 2;
constexpr LONG dib_row_alignment = 4;

// Takes the height without its sign. The limit keeps the largest 32-bit bitmap at 16384 * 16384 *
// 4 bytes, which is 1 GiB.
bool acceptable(LONG width, LONG height, WORD bits_per_pixel)
{
    return width > 0 && height > 0 && width <= largest_side && height <= largest_side &&
           supported_depth(bits_per_pixel);
}

// Expects sizes already checked: a negative height would become a huge size_t in the allocation.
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

// Valid for 32-bit pixels only, as it steps four bytes a pixel. In a bottom-up bitmap of height
// 10, y = 0 lies in memory row 9.
BYTE &alpha_of(const Pixels &pixels, LONG x, LONG y)
{
    constexpr std::size_t alpha_byte = 3;
    LONG row = pixels.bottom_up ? pixels.height - 1 - y : y;
    return pixels.bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(pixels.stride) +
                       static_cast<std::size_t>(x) * 4 + alpha_byte];
}

} // namespace

std::optional<Bitmap> stretched(Bitmap source, LONG width, LONG height)
{
    if (source.width == width && source.height == height)
        return source;
    // The sign given to the height carries the source's row order into the copy.
    auto made = make_dib(width, source.bottom_up ? height : -height, source.bits_per_pixel, source.palette);
    if (!made)
        return std::nullopt;
    Bitmap &target = *made;
    // make_dib marks its result as a DIB section, so the source's own flag is put back.
    target.dib_section = source.dib_section;
    Pixels from = source.pixels();
    Pixels to = target.pixels();
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            // Rounds down: stretching 4 pixels to 8, x = 5 reads source column 5 * 4 / 8 = 2. As x
            // stays below `width`, the result stays below the source's width.
            LONG sx = x * source.width / width;
            LONG sy = y * source.height / height;
            write_pixel(to, x, y, read_pixel(from, sx, sy));
            if (source.bits_per_pixel == 32)
                alpha_of(to, x, y) = alpha_of(from, sx, sy);
        }
    return made;
}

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
    // The lower bound is tested before std::abs, because the smallest LONG has no positive
    // counterpart.
    if (height == 0 || height < -largest_side || !acceptable(width, std::abs(height), bits_per_pixel))
        return std::nullopt;
    Bitmap bitmap = blank(width, std::abs(height), bits_per_pixel, dib_row_alignment);
    bitmap.bottom_up = height > 0;
    bitmap.dib_section = true;
    if (bits_per_pixel <= 8) {
        // The table is cut or padded with black so that each index a pixel can hold has an entry:
        // at 4 bits, 2 given colours gain 14 black ones, and 20 lose their last 4.
        std::size_t entries = std::size_t{1} << bits_per_pixel;
        bitmap.palette.assign(palette.begin(), palette.begin() + std::min(palette.size(), entries));
        bitmap.palette.resize(entries, RGBQUAD{});
    }
    return bitmap;
}

} // namespace gdi
