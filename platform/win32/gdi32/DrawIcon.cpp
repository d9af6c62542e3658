// Drawing icons: the AND mask clears where the icon is opaque and the XOR image is laid over
// it, or a 32-bit image with alpha is blended by its alpha alone.
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Icons.h"

#include <windows.h>

namespace {

LONG side(int asked, LONG own, UINT flags)
{
    if (asked != 0)
        return asked;
    return (flags & DI_DEFAULTSIZE) ? gdi::icon_side : own;
}

void draw_part(gdi::DeviceContext &dc, const RECT &to, gdi::Bitmap &bitmap, LONG first_row, LONG rows,
               gdi::Raster raster)
{
    RECT from{0, first_row, bitmap.width, first_row + rows};
    dc.canvas->blit(dc.state.clip, gdi::to_device(dc, to), bitmap.pixels(), from, raster);
}

void draw_icon(gdi::DeviceContext &dc, const RECT &to, gdi::Icon &icon, UINT flags)
{
    bool both = (flags & DI_NORMAL) == DI_NORMAL;
    LONG rows = icon.height();
    gdi::Bitmap &image = icon.monochrome ? icon.mask : icon.colour;
    LONG image_row = icon.monochrome ? rows : 0;
    if (both && icon.alpha) {
        draw_part(dc, to, image, image_row, rows, gdi::Raster::alpha_blend);
        return;
    }
    if (flags & DI_MASK)
        draw_part(dc, to, icon.mask, 0, rows, both ? gdi::Raster::source_and : gdi::Raster::copy);
    if (flags & DI_IMAGE)
        draw_part(dc, to, image, image_row, rows, both ? gdi::Raster::source_xor : gdi::Raster::copy);
}

} // namespace

// A flicker-free brush paints the area first, which is what drawing through a scratch bitmap
// filled with it comes to.
BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    std::shared_ptr<gdi::Entry> holder;
    gdi::Icon *icon = gdi::find_or_fail<gdi::Icon>(hIcon, holder);
    if (!icon)
        return FALSE;
    if ((diFlags & DI_NORMAL) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT to{xLeft, yTop, xLeft + side(cxWidth, icon->width(), diFlags),
            yTop + side(cyWidth, icon->height(), diFlags)};
    if (hbrFlickerFreeDraw)
        FillRect(hdc, &to, hbrFlickerFreeDraw);
    draw_icon(*target.dc, to, *icon, diFlags);
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
