// The drawing calls: blits, patterns, shapes, lines, pixels and gradients.
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Pixels.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace {

// Carries out drawing calls on a device context's canvas, mapping logical coordinates to device
// ones first. Blits and pattern fills translate their raster code into an operation and a note of
// whether a source is needed, which decides between a plain fill and a copy from another context.
// Shapes and lines take pen, brush and clip from the context's state at the moment of the call.
// MoveToEx and LineTo share the current position held there. Pixel calls work directly on the
// selected bitmap when there is one.
struct RasterChoice {
    gdi::Raster raster;
    bool uses_source;
    std::optional<COLORREF> fixed_colour; // BLACKNESS and WHITENESS need no brush
};

std::optional<RasterChoice> choose_raster(DWORD rop)
{
    switch (rop) {
    case SRCCOPY: return RasterChoice{gdi::Raster::copy, true, {}};
    case SRCAND: return RasterChoice{gdi::Raster::source_and, true, {}};
    case SRCPAINT: return RasterChoice{gdi::Raster::source_or, true, {}};
    case SRCINVERT: return RasterChoice{gdi::Raster::source_xor, true, {}};
    case NOTSRCCOPY: return RasterChoice{gdi::Raster::not_source, true, {}};
    case SRCERASE: return RasterChoice{gdi::Raster::source_and_not_destination, true, {}};
    case NOTSRCERASE: return RasterChoice{gdi::Raster::not_source_and_not_destination, true, {}};
    case PATCOPY: return RasterChoice{gdi::Raster::copy, false, {}};
    // The brush colour takes the source's place, so the source operation serves for patterns as
    // well.
    case PATINVERT: return RasterChoice{gdi::Raster::source_xor, false, {}};
    // The fixed colour lets pattern_fill go ahead even when the context has no brush colour.
    case DSTINVERT: return RasterChoice{gdi::Raster::invert_destination, false, RGB(0, 0, 0)};
    case BLACKNESS: return RasterChoice{gdi::Raster::copy, false, RGB(0, 0, 0)};
    case WHITENESS: return RasterChoice{gdi::Raster::copy, false, RGB(255, 255, 255)};
    default: return std::nullopt;
    }
}

// A box from x = 10 with width -4 becomes 6 to 10.
RECT box_of(int x, int y, int w, int h)
{
    // A negative extent runs the other way from the point, as PatBlt allows.
    return {std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
}

bool pattern_fill(gdi::DeviceContext &dc, const RECT &logical, const RasterChoice &choice)
{
    // A fixed colour takes precedence over the brush. With neither, nothing is painted and the
    // call still succeeds.
    std::optional<COLORREF> colour = choice.fixed_colour ? choice.fixed_colour : gdi::brush_of(dc);
    if (colour)
        dc.canvas->fill(dc.state.clip, gdi::to_device(dc, logical), *colour, choice.raster);
    return true;
}

// A monochrome device bitmap drawn on colour takes the destination's text colour for its 0
// bits and its background colour for its 1 bits; that is how masks are coloured.
gdi::Pixels source_pixels(const gdi::DeviceContext &source, const gdi::DeviceContext &destination,
                          std::array<RGBQUAD, 2> &mono_palette)
{
    // The caller must have checked that the source has pixels; blit does so just before.
    gdi::Pixels pixels = *gdi::selected_pixels(source);
    // Holds the bitmap's table entry while the pointer to it is in use.
    std::shared_ptr<gdi::Entry> holder;
    const gdi::Bitmap *bitmap = gdi::find<gdi::Bitmap>(source.state.bitmap, holder);
    // A DIB section keeps its own colours, and a monochrome destination needs no colouring.
    if (pixels.bits_per_pixel == 1 && !bitmap->dib_section && gdi::depth_of(destination) != 1) {
        mono_palette = {gdi::entry_of(destination.state.text_colour),
                        gdi::entry_of(destination.state.background_colour)};
        pixels.palette = mono_palette;
    }
    return pixels;
}

BOOL blit(HDC hdcDest, const RECT &to, HDC hdcSrc, const RECT &from, DWORD rop)
{
    auto destination = gdi::find_dc(hdcDest);
    auto choice = choose_raster(rop);
    if (!destination || !choice) {
        if (destination)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Decided before the source is looked up, so BLACKNESS or PATCOPY works with a null source
    // handle.
    if (!choice->uses_source)
        return pattern_fill(*destination.dc, to, *choice);
    auto source = gdi::find_dc(hdcSrc);
    if (!source)
        return FALSE;
    // Only a context with a selected bitmap can be copied from, which source_pixels relies on.
    if (!gdi::selected_pixels(*source.dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Lives here rather than in source_pixels so that the two colours last until the canvas has
    // finished the copy.
    std::array<RGBQUAD, 2> mono_palette{};
    gdi::Pixels pixels = source_pixels(*source.dc, *destination.dc, mono_palette);
    // Each rectangle is mapped by its own context, as the two may have different mappings.
    destination.dc->canvas->blit(destination.dc->state.clip, gdi::to_device(*destination.dc, to), pixels,
                                 gdi::to_device(*source.dc, from), choice->raster);
    return TRUE;
}

BOOL draw_shape(HDC hdc, const RECT &box, bool ellipse)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    gdi::DeviceContext &dc = *target.dc;
    RECT device = gdi::to_device(dc, box);
    if (ellipse)
        dc.canvas->ellipse(dc.state.clip, device, gdi::pen_of(dc), gdi::brush_of(dc));
    else
        dc.canvas->rectangle(dc.state.clip, device, gdi::pen_of(dc), gdi::brush_of(dc));
    return TRUE;
}

bool inside(const gdi::Pixels &pixels, const gdi::Clip &clip, POINT p)
{
    // The right and bottom limits are outside, so a bitmap 10 wide accepts x from 0 to 9. This
    // check applies even without a clip, since the pixel helpers are then called with these
    // coordinates.
    if (p.x < 0 || p.y < 0 || p.x >= pixels.width || p.y >= pixels.height)
        return false;
    return !clip || (p.x >= clip->left && p.x < clip->right && p.y >= clip->top && p.y < clip->bottom);
}

COLORREF colour_of(const TRIVERTEX &v)
{
    // Vertex channels are 16 bits wide and the high byte is the 8-bit value: 0x8000 gives 128.
    return RGB(v.Red >> 8, v.Green >> 8, v.Blue >> 8);
}

BYTE blend(BYTE from, BYTE to, LONG step, LONG steps)
{
    // Dividing by one less than the step count makes the last band exactly the end colour: from
    // 200 to 100 in 5 steps gives 200, 175, 150, 125, 100. The lower limit of 1 avoids dividing by
    // zero for a single band, which takes the start colour.
    return static_cast<BYTE>(from + (static_cast<int>(to) - from) * step / std::max<LONG>(steps - 1, 1));
}

COLORREF blend(COLORREF from, COLORREF to, LONG step, LONG steps)
{
    // The channel values are bytes, which selects the overload above.
    return RGB(blend(GetRValue(from), GetRValue(to), step, steps), blend(GetGValue(from), GetGValue(to), step, steps),
               blend(GetBValue(from), GetBValue(to), step, steps));
}

// One band a pixel wide for each step from the first vertex's colour to the second's.
void fill_gradient(gdi::DeviceContext &dc, const TRIVERTEX &a, const TRIVERTEX &b, bool vertical)
{
    RECT box = gdi::to_device(dc, RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    // The start colour belongs to the vertex further left or higher up, whichever order the mesh
    // names them in. On a tie it is `a`.
    const TRIVERTEX &first = (vertical ? a.y <= b.y : a.x <= b.x) ? a : b;
    // Comparing addresses works because `first` refers to one of the parameters and is not a copy.
    const TRIVERTEX &last = &first == &a ? b : a;
    // Counted after mapping, in device pixels, so the bands cover the box without gaps. An empty
    // box has no bands.
    LONG steps = vertical ? box.bottom - box.top : box.right - box.left;
    for (LONG i = 0; i < steps; ++i) {
        RECT band = vertical ? RECT{box.left, box.top + i, box.right, box.top + i + 1}
                             : RECT{box.left + i, box.top, box.left + i + 1, box.bottom};
        dc.canvas->fill(dc.state.clip, band, blend(colour_of(first), colour_of(last), i, steps), gdi::Raster::copy);
    }
}

} // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    // Both rectangles get the same extent, so the copy is one to one before mapping.
    return blit(hdc, RECT{x, y, x + cx, y + cy}, hdcSrc, RECT{x1, y1, x1 + cx, y1 + cy}, rop);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop)
{
    // The extents may differ, which is what scales the picture. Unlike PatBlt, negative ones are
    // not put in order here.
    return blit(hdcDest, RECT{xDest, yDest, xDest + wDest, yDest + hDest}, hdcSrc,
                RECT{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc}, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    auto target = gdi::find_dc(hdc);
    auto choice = choose_raster(rop);
    if (!target)
        return FALSE;
    // There is no source handle to read from, so operations that need one are refused like unknown
    // ones.
    if (!choice || choice->uses_source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pattern_fill(*target.dc, box_of(x, y, w, h), *choice);
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return draw_shape(hdc, RECT{left, top, right, bottom}, false);
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return draw_shape(hdc, RECT{left, top, right, bottom}, true);
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    // The old position must be stored before it is overwritten on the next step.
    if (lppt)
        *lppt = target.dc->state.position;
    target.dc->state.position = {x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    gdi::DeviceContext &dc = *target.dc;
    // The position is kept in logical units and mapped at each use, so a mapping changed between
    // calls applies to both ends.
    std::array<POINT, 2> line{gdi::to_device(dc, dc.state.position), gdi::to_device(dc, POINT{x, y})};
    dc.canvas->polyline(dc.state.clip, line, gdi::pen_of(dc));
    // The end becomes the start of the next LineTo, so successive calls draw a connected path.
    dc.state.position = {x, y};
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return CLR_INVALID;
    gdi::DeviceContext &dc = *target.dc;
    POINT p = gdi::to_device(dc, POINT{x, y});
    auto pixels = gdi::selected_pixels(dc);
    if (!pixels) {
        // Without a selected bitmap the pixel goes through the canvas as a one-pixel fill. It
        // cannot be read back, so the requested colour is returned. The mask drops the top byte,
        // which is not part of the RGB value.
        dc.canvas->fill(dc.state.clip, RECT{p.x, p.y, p.x + 1, p.y + 1}, color & 0xffffff, gdi::Raster::copy);
        return color & 0xffffff;
    }
    // write_pixel is given no clip, so bounds and clip are both tested first.
    if (!inside(*pixels, dc.state.clip, p))
        return CLR_INVALID;
    gdi::write_pixel(*pixels, p.x, p.y, color & 0xffffff);
    // Read back because a bitmap with few colours may hold a different colour from the one asked
    // for.
    return gdi::read_pixel(*pixels, p.x, p.y);
}

// Only a memory device context's pixels can be read back; a window's are on its painter.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return CLR_INVALID;
    POINT p = gdi::to_device(*target.dc, POINT{x, y});
    auto pixels = gdi::selected_pixels(*target.dc);
    if (!pixels || !inside(*pixels, target.dc->state.clip, p))
        return CLR_INVALID;
    return gdi::read_pixel(*pixels, p.x, p.y);
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    // The rectangle modes are the only ones handled, so the mesh can be read as GRADIENT_RECT
    // entries below.
    if (!pVertex || !pMesh || (ulMode != GRADIENT_FILL_RECT_H && ulMode != GRADIENT_FILL_RECT_V)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto *rects = static_cast<const GRADIENT_RECT *>(pMesh);
    // Every index is checked before the first fill, so a bad entry fails the call with nothing
    // drawn.
    for (ULONG i = 0; i < nMesh; ++i)
        if (rects[i].UpperLeft >= nVertex || rects[i].LowerRight >= nVertex) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    for (ULONG i = 0; i < nMesh; ++i)
        fill_gradient(*target.dc, pVertex[rects[i].UpperLeft], pVertex[rects[i].LowerRight],
                      ulMode == GRADIENT_FILL_RECT_V);
    return TRUE;
}
