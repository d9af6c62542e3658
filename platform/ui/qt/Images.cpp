/*
 * Turns gdi32 pixel buffers into QImages that Qt can draw on, and brings the result back.
 * image_over wraps the buffer itself where the layout allows, so drawing lands there directly;
 * otherwise it hands out a converted copy. Drawing on a copy reaches the bitmap only through
 * write_changes, which needs the image as it was before.
 */
#include "ui/qt/Images.h"

#include "win32/gdi32/Pixels.h"

#include <cstring>

namespace ui::qt {
namespace {

QRgb rgb_of(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

} // namespace

bool drawable_in_place(const gdi::Pixels &pixels)
{
    return pixels.bits_per_pixel == 32 && !pixels.bottom_up && pixels.stride % 4 == 0;
}

QImage copy_of(const gdi::Pixels &pixels)
{
    QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
    for (LONG y = 0; y < pixels.height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (LONG x = 0; x < pixels.width; ++x)
            row[x] = rgb_of(gdi::read_pixel(pixels, x, y));
    }
    return image;
}

QImage copy_with_alpha(const gdi::Pixels &pixels)
{
    if (pixels.bits_per_pixel != 32)
        return copy_of(pixels);
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    for (LONG y = 0; y < pixels.height; ++y) {
        // QImage rows run from the top, so a bottom-up bitmap is read from its last row: with
        // height 10, y 0 takes row 9.
        LONG row = pixels.bottom_up ? pixels.height - 1 - y : y;
        std::memcpy(image.scanLine(y), pixels.bits + static_cast<std::ptrdiff_t>(row) * pixels.stride,
                    static_cast<std::size_t>(pixels.width) * 4);
    }
    return image;
}

QImage image_over(const gdi::Pixels &pixels)
{
    if (!drawable_in_place(pixels))
        return copy_of(pixels);
    // This image does not own the bits, so they must outlive it.
    return QImage(pixels.bits, pixels.width, pixels.height, pixels.stride, QImage::Format_RGB32);
}

void write_changes(const gdi::Pixels &pixels, const QImage &before, const QImage &after)
{
    // The top byte is left out of the comparison, so a pixel differing only there is not written.
    constexpr QRgb colour_bits = 0x00ffffff;
    for (LONG y = 0; y < pixels.height; ++y) {
        auto *old_row = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        auto *new_row = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (LONG x = 0; x < pixels.width; ++x)
            if ((old_row[x] ^ new_row[x]) & colour_bits)
                gdi::write_pixel(pixels, x, y, RGB(qRed(new_row[x]), qGreen(new_row[x]), qBlue(new_row[x])));
    }
}

} // namespace ui::qt
