/*
 * Finds device contexts by handle and turns their state into plain values a canvas takes: device
 * coordinates, pixels, pen, brush colour and font. The resolvers look up the handle kept in the
 * state and hold the shared entry only while they read it. A handle that finds no fitting object
 * gives a default or an empty result, not an error. Nothing here changes the context it reads.
 */
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/FontFaces.h"

#include <windows.h>

#include <algorithm>

namespace gdi {
namespace {

// Also the answer for a memory context whose bitmap handle finds nothing.
constexpr WORD screen_depth = 32;

// With the viewport origin at (10, 10) and the window origin at (3, 0) the offset is (7, 10), so
// logical (5, 5) lands on device (12, 15).
POINT offset_of(const DeviceContext &dc)
{
    return {dc.state.viewport_origin.x - dc.state.window_origin.x,
            dc.state.viewport_origin.y - dc.state.window_origin.y};
}

} // namespace

// The pointer is only good as long as the holder beside it, so callers keep the whole Target in a
// variable.
Target find_dc(HDC hdc)
{
    Target target;
    target.dc = find_or_fail<DeviceContext>(hdc, target.holder);
    return target;
}

POINT to_device(const DeviceContext &dc, POINT logical)
{
    POINT offset = offset_of(dc);
    return {logical.x + offset.x, logical.y + offset.y};
}

RECT to_device(const DeviceContext &dc, const RECT &logical)
{
    // Both corners move by the same offset, so the size never changes.
    POINT offset = offset_of(dc);
    return {logical.left + offset.x, logical.top + offset.y, logical.right + offset.x, logical.bottom + offset.y};
}

WORD depth_of(const DeviceContext &dc)
{
    if (!dc.memory)
        return screen_depth;
    std::shared_ptr<Entry> holder;
    const Bitmap *bitmap = find<Bitmap>(dc.state.bitmap, holder);
    return bitmap ? bitmap->bits_per_pixel : screen_depth;
}

std::optional<Pixels> selected_pixels(const DeviceContext &dc)
{
    if (!dc.memory)
        return std::nullopt;
    std::shared_ptr<Entry> holder;
    Bitmap *bitmap = find<Bitmap>(dc.state.bitmap, holder);
    if (!bitmap)
        return std::nullopt;
    // A selected bitmap cannot be deleted, so its pixels outlive the holder.
    return bitmap->pixels();
}

PenSpec pen_of(const DeviceContext &dc)
{
    std::shared_ptr<Entry> holder;
    const Pen *pen = find<Pen>(dc.state.pen, holder);
    // The fallback is a solid black pen one pixel wide.
    return pen ? PenSpec{pen->style, pen->width, pen->colour} : PenSpec{};
}

std::optional<COLORREF> brush_colour(HBRUSH brush)
{
    std::shared_ptr<Entry> holder;
    const Brush *found = find<Brush>(brush, holder);
    // A hollow brush and an unknown handle look alike to the caller: no colour, which the canvas
    // takes as no fill.
    if (!found || found->hollow)
        return std::nullopt;
    return found->colour;
}

std::optional<COLORREF> brush_of(const DeviceContext &dc)
{
    return brush_colour(static_cast<HBRUSH>(dc.state.brush));
}

FontSpec font_spec(const LOGFONTA &log)
{
    FontSpec spec;
    spec.family = installed_face(log.lfFaceName);
    spec.height = log.lfHeight;
    // FW_DONTCARE is 0, so a zeroed LOGFONTA comes out at normal weight.
    spec.weight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : log.lfWeight;
    spec.italic = log.lfItalic != 0;
    spec.underline = log.lfUnderline != 0;
    spec.strike_out = log.lfStrikeOut != 0;
    return spec;
}

FontSpec font_of(const DeviceContext &dc)
{
    std::shared_ptr<Entry> holder;
    const Font *font = find<Font>(dc.state.font, holder);
    // The fallback goes through font_spec too, so its face is mapped to an installed one like any
    // other.
    return font ? font_spec(font->log) : font_spec(LOGFONTA{});
}

bool empty(const RECT &rect)
{
    // Right and bottom are exclusive, so 5..5 is empty, and so is an inverted rectangle.
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Rectangles that do not meet give an inverted result, which callers detect with empty().
RECT intersection(const RECT &a, const RECT &b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace gdi
