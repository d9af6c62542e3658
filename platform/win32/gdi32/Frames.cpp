// user32's rectangle calls: fills, frames, focus rectangles and 3-D edges, in the classic look.
#include "win32/gdi32/DeviceContexts.h"

#include <windows.h>

#include <utility>

namespace {

// A brush argument of a system colour index plus one stands for that colour's brush.
std::optional<COLORREF> brush_or_system_colour(HBRUSH brush)
{
    auto value = reinterpret_cast<ULONG_PTR>(brush);
    // COLOR_WINDOW is 5, so a brush argument of 6 gives system colour 5. Zero and values above the
    // range are looked up as real brush handles.
    if (value >= 1 && value <= COLOR_MENUBAR + 1)
        return GetSysColor(static_cast<int>(value - 1));
    return gdi::brush_colour(brush);
}

void fill_device(gdi::DeviceContext &dc, const RECT &logical, COLORREF colour, gdi::Raster raster = gdi::Raster::copy)
{
    dc.canvas->fill(dc.state.clip, gdi::to_device(dc, logical), colour, raster);
}

// Holds system colour indices, not colours; draw_ring looks them up when it draws.
struct EdgeColours {
    int top_left;
    int bottom_right;
};

// One ring of a 3-D edge, a pixel wide, on the sides the flags name.
void draw_ring(gdi::DeviceContext &dc, const RECT &r, EdgeColours colours, UINT sides)
{
    COLORREF light = GetSysColor(colours.top_left);
    COLORREF dark = GetSysColor(colours.bottom_right);
    // The order decides the shared corners. The dark sides come last, so with all four sides the
    // top-right and bottom-left pixels are dark.
    if (sides & BF_TOP)
        fill_device(dc, RECT{r.left, r.top, r.right, r.top + 1}, light);
    if (sides & BF_LEFT)
        fill_device(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, light);
    if (sides & BF_BOTTOM)
        fill_device(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
    if (sides & BF_RIGHT)
        fill_device(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

std::optional<EdgeColours> outer_colours(UINT edge, UINT flags)
{
    // BF_MONO is tested before BF_FLAT, and both give an outer ring whatever the edge asks for.
    // After them, raised wins over sunken if both bits are set.
    if (flags & BF_MONO)
        return EdgeColours{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    if (flags & BF_FLAT)
        return EdgeColours{COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    if (edge & BDR_RAISEDOUTER)
        return EdgeColours{COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    if (edge & BDR_SUNKENOUTER)
        return EdgeColours{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    // No colours means no ring, and DrawEdge then leaves the rectangle unshrunk for this step.
    return std::nullopt;
}

std::optional<EdgeColours> inner_colours(UINT edge, UINT flags)
{
    // Unlike the outer ring, a mono or flat inner ring appears only when the edge names an inner
    // border.
    if (flags & (BF_MONO | BF_FLAT))
        return (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) ? std::optional(EdgeColours{COLOR_BTNFACE, COLOR_BTNFACE})
                                                            : std::nullopt;
    if (edge & BDR_RAISEDINNER)
        return EdgeColours{COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    if (edge & BDR_SUNKENINNER)
        return EdgeColours{COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    return std::nullopt;
}

// Moves the sides the flags name one pixel inwards.
void shrink(RECT &r, UINT sides)
{
    r.left += (sides & BF_LEFT) ? 1 : 0;
    r.top += (sides & BF_TOP) ? 1 : 0;
    r.right -= (sides & BF_RIGHT) ? 1 : 0;
    r.bottom -= (sides & BF_BOTTOM) ? 1 : 0;
}

// FillRect's and FrameRect's arguments checked: the device context and the colour to use.
std::optional<std::pair<gdi::Target, COLORREF>> rect_call(HDC hdc, const RECT *rect, HBRUSH brush)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return std::nullopt;
    auto colour = brush_or_system_colour(brush);
    if (!rect || !colour) {
        // A missing rectangle is reported first, even if the brush is bad too.
        SetLastError(rect ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return std::pair{std::move(target), *colour};
}

} // namespace

int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    auto call = rect_call(hDC, lprc, hbr);
    if (!call)
        return 0;
    fill_device(*call->first.dc, *lprc, call->second);
    return 1;
}

int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    auto call = rect_call(hDC, lprc, hbr);
    if (!call)
        return 0;
    // An empty rectangle counts as success. Drawing it would put the one-pixel strips below
    // outside its bounds.
    if (gdi::empty(*lprc))
        return 1;
    const RECT &r = *lprc;
    gdi::DeviceContext &dc = *call->first.dc;
    COLORREF colour = call->second;
    // The four strips overlap at the corners, which does no harm because they copy one colour
    // rather than invert.
    fill_device(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    fill_device(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    fill_device(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    fill_device(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
    return 1;
}

// Every other pixel of the border inverted, so a second call takes the rectangle away again.
BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc)
{
    auto target = gdi::find_dc(hDC);
    if (!target)
        return FALSE;
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT &r = *lprc;
    gdi::DeviceContext &dc = *target.dc;
    // Exclusive-or with every bit set inverts the pixel, so each dot must be drawn exactly once
    // per call.
    constexpr COLORREF all_bits = RGB(255, 255, 255);
    auto dot = [&](LONG x, LONG y) { fill_device(dc, RECT{x, y, x + 1, y + 1}, all_bits, gdi::Raster::source_xor); };
    for (LONG x = r.left; x < r.right; x += 2) {
        dot(x, r.top);
        // In a rectangle one pixel high, top and bottom are the same row and a second dot would
        // undo the first.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // The rows already drawn are left out, so no corner is inverted twice. A 5 by 5 rectangle gets
    // dots at 0, 2 and 4 along top and bottom, and only at 2 down each side.
    for (LONG y = r.top + 2; y < r.bottom - 1; y += 2) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    if (!qrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Works on a copy, so the caller's rectangle changes only with BF_ADJUST.
    RECT r = *qrc;
    UINT sides = grfFlags & BF_RECT;
    // The outer ring must come first, as each ring moves the rectangle in for the next. With both
    // rings on all sides, 0 to 20 shrinks to 1 to 19, then 2 to 18.
    for (auto colours : {outer_colours(edge, grfFlags), inner_colours(edge, grfFlags)}) {
        if (!colours)
            continue;
        draw_ring(*target.dc, r, *colours, sides);
        shrink(r, sides);
    }
    // Fills only what the rings have left, so it does not paint over them.
    if (grfFlags & BF_MIDDLE)
        fill_device(*target.dc, r, GetSysColor(grfFlags & BF_MONO ? COLOR_WINDOW : COLOR_BTNFACE));
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}
