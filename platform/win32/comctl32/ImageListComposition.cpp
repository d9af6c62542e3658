// What drawing an image comes to: one 32-bit picture with alpha, laid over the target. The
// list's background fills behind the image unless the draw is transparent; a blend mixes the
// image's own pixels toward the blend colour, or thins them toward the target when there is
// none; ILD_MASK shows the mask itself, black where the image is opaque.
#include "win32/comctl32/ImageList.h"

#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Pixels.h"

#include <windows.h>

#include <algorithm>

namespace comctl {
namespace {

constexpr unsigned full = 255;
constexpr unsigned quarter = 64;
constexpr unsigned half = 128;

COLORREF mix(COLORREF under, COLORREF over, unsigned over_weight)
{
    auto channel = [&](unsigned a, unsigned b) { return static_cast<BYTE>((a * (full - over_weight) + b * over_weight + full / 2) / full); };
    return RGB(channel(GetRValue(under), GetRValue(over)), channel(GetGValue(under), GetGValue(over)),
               channel(GetBValue(under), GetBValue(over)));
}

unsigned blend_weight(UINT style)
{
    if (style & ILD_BLEND50)
        return half;
    if (style & ILD_BLEND25)
        return quarter;
    return 0;
}

unsigned opacity(const ImageList &list, ListImage &image, LONG x, LONG y)
{
    if (image.alpha)
        return alpha_at(image.colour, x, y);
    bool transparent = list.masked && image.transparent[static_cast<std::size_t>(y) * list.cx + x];
    return transparent ? 0 : full;
}

struct Pixel {
    COLORREF colour;
    unsigned alpha;
};

struct Resolved {
    std::optional<COLORREF> background;
    std::optional<COLORREF> blend_colour;
    unsigned blend = 0;
    bool mask_only = false;
};

Resolved resolve(const ImageList &list, const DrawRequest &request)
{
    Resolved resolved;
    COLORREF background = request.background == CLR_DEFAULT ? list.background : request.background;
    if (!(request.style & ILD_TRANSPARENT) && background != CLR_NONE)
        resolved.background = background;
    resolved.blend = blend_weight(request.style);
    if (request.foreground == CLR_DEFAULT)
        resolved.blend_colour = GetSysColor(COLOR_HIGHLIGHT);
    else if (request.foreground != CLR_NONE)
        resolved.blend_colour = request.foreground;
    resolved.mask_only = (request.style & ILD_MASK) != 0;
    return resolved;
}

Pixel drawn(const Resolved &how, COLORREF colour, unsigned alpha)
{
    if (how.mask_only)
        return {alpha == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0), full};
    if (how.blend != 0 && alpha != 0) {
        if (how.blend_colour)
            colour = mix(colour, *how.blend_colour, how.blend);
        else
            alpha = alpha * (full - how.blend) / full;
    }
    if (how.background && alpha != full)
        return {mix(*how.background, colour, alpha), full};
    return {colour, alpha};
}

} // namespace

gdi::Bitmap composed(const ImageList &list, ListImage &image, const DrawRequest &request)
{
    LONG width = request.width > 0 ? std::min(request.width, list.cx) : list.cx;
    LONG height = request.height > 0 ? std::min(request.height, list.cy) : list.cy;
    Resolved how = resolve(list, request);
    gdi::Bitmap out = *gdi::make_dib(width, -height, 32, {});
    gdi::Pixels from = image.colour.pixels();
    gdi::Pixels to = out.pixels();
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            Pixel pixel = drawn(how, gdi::read_pixel(from, x, y), opacity(list, image, x, y));
            gdi::write_pixel(to, x, y, pixel.colour);
            alpha_at(out, x, y) = static_cast<BYTE>(pixel.alpha);
        }
    return out;
}

// The icon's mask is white where the picture is fully transparent, and its colour black there,
// so that drawing it by its mask and by its alpha give the same picture.
gdi::Icon icon_of(const ImageList &list, ListImage &image, UINT style)
{
    gdi::Icon icon;
    icon.colour = composed(list, image, DrawRequest{list.cx, list.cy, CLR_DEFAULT, CLR_DEFAULT, style});
    icon.mask = *gdi::make_device_bitmap(list.cx, list.cy, 1);
    for (LONG y = 0; y < list.cy; ++y)
        for (LONG x = 0; x < list.cx; ++x) {
            BYTE alpha = alpha_at(icon.colour, x, y);
            icon.alpha = icon.alpha || (alpha != 0 && alpha != full);
            if (alpha == 0) {
                gdi::write_pixel(icon.mask.pixels(), x, y, RGB(255, 255, 255));
                gdi::write_pixel(icon.colour.pixels(), x, y, RGB(0, 0, 0));
            }
        }
    if (!icon.alpha)
        for (LONG y = 0; y < list.cy; ++y)
            for (LONG x = 0; x < list.cx; ++x)
                alpha_at(icon.colour, x, y) = 0;
    icon.hotspot = {list.cx / 2, list.cy / 2};
    return icon;
}

} // namespace comctl
