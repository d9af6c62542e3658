// Images taken into a list: cut from a bitmap strip or drawn from an icon, at the list's size
// and depth. A transparent pixel of a masked list is kept black, so that the image alone, laid
// over a background the mask has cleared, gives the picture.
#include "win32/comctl32/ImageList.h"

#include "win32/gdi32/Icons.h"
#include "win32/gdi32/Pixels.h"

namespace comctl {
namespace {

constexpr COLORREF black = RGB(0, 0, 0);

std::size_t index_of(const ImageList &list, LONG x, LONG y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(list.cx) + static_cast<std::size_t>(x);
}

bool is_white(const gdi::Pixels &pixels, LONG x, LONG y)
{
    return gdi::read_pixel(pixels, x, y) != black;
}

// An image whose alpha bytes are all zero carries no alpha: its mask alone says what shows.
void settle_alpha(const ImageList &list, ListImage &image)
{
    image.alpha = false;
    for (LONG y = 0; y < list.cy && !image.alpha; ++y)
        for (LONG x = 0; x < list.cx && !image.alpha; ++x)
            image.alpha = alpha_at(image.colour, x, y) != 0;
    if (!image.alpha)
        return;
    for (LONG y = 0; y < list.cy; ++y)
        for (LONG x = 0; x < list.cx; ++x)
            image.transparent[index_of(list, x, y)] = alpha_at(image.colour, x, y) == 0;
}

// Puts a pixel down with its transparency: black in a masked list, the list's background
// (black when it has none) in one without a mask, which has nothing else to show there.
void put(const ImageList &list, ListImage &image, LONG x, LONG y, COLORREF colour, bool transparent)
{
    if (transparent)
        colour = list.masked || list.background == CLR_NONE ? black : list.background;
    gdi::write_pixel(image.colour.pixels(), x, y, colour);
    image.transparent[index_of(list, x, y)] = transparent && list.masked;
}

ListImage cut(const ImageList &list, gdi::Bitmap &bitmap, LONG left, gdi::Bitmap *mask,
              std::optional<COLORREF> mask_colour)
{
    ListImage image = list.blank_image();
    bool keeps_alpha = list.depth == 32 && bitmap.bits_per_pixel == 32;
    gdi::Pixels from = bitmap.pixels();
    LONG rows = std::min(list.cy, bitmap.height);
    for (LONG y = 0; y < rows; ++y)
        for (LONG x = 0; x < list.cx; ++x) {
            COLORREF colour = gdi::read_pixel(from, left + x, y);
            bool transparent = false;
            if (mask && left + x < mask->width && y < mask->height)
                transparent = is_white(mask->pixels(), left + x, y);
            else if (mask_colour)
                transparent = colour == *mask_colour;
            put(list, image, x, y, colour, transparent && list.masked);
            if (keeps_alpha)
                alpha_at(image.colour, x, y) = alpha_at(bitmap, left + x, y);
        }
    if (keeps_alpha)
        settle_alpha(list, image);
    return image;
}

struct IconPixel {
    COLORREF colour;
    bool transparent;
};

IconPixel icon_pixel(gdi::Icon &icon, LONG x, LONG y)
{
    if (icon.monochrome)
        return {gdi::read_pixel(icon.mask.pixels(), x, y + icon.height()), is_white(icon.mask.pixels(), x, y)};
    COLORREF colour = gdi::read_pixel(icon.colour.pixels(), x, y);
    if (icon.alpha)
        return {colour, alpha_at(icon.colour, x, y) == 0};
    return {colour, is_white(icon.mask.pixels(), x, y)};
}

} // namespace

std::vector<ListImage> images_from_bitmap(const ImageList &list, gdi::Bitmap &bitmap, gdi::Bitmap *mask,
                                          std::optional<COLORREF> mask_colour)
{
    std::vector<ListImage> images;
    for (LONG left = 0; left + list.cx <= bitmap.width; left += list.cx)
        images.push_back(cut(list, bitmap, left, list.masked ? mask : nullptr, mask_colour));
    return images;
}

// An icon with alpha keeps it in a 32-bit list; any other list takes its fully transparent
// pixels as transparent and the rest as they are.
std::optional<ListImage> image_from_icon(const ImageList &list, gdi::Icon given)
{
    auto sized = gdi::resized(std::move(given), list.cx, list.cy);
    if (!sized)
        return std::nullopt;
    gdi::Icon &icon = *sized;
    ListImage image = list.blank_image();
    bool keeps_alpha = list.depth == 32 && icon.alpha;
    for (LONG y = 0; y < list.cy; ++y)
        for (LONG x = 0; x < list.cx; ++x) {
            IconPixel pixel = icon_pixel(icon, x, y);
            put(list, image, x, y, pixel.colour, pixel.transparent && !keeps_alpha);
            if (keeps_alpha)
                alpha_at(image.colour, x, y) = alpha_at(icon.colour, x, y);
        }
    if (keeps_alpha)
        settle_alpha(list, image);
    return image;
}

} // namespace comctl
