// ImageList_LoadImageA: a list made from a bitmap strip, its images as tall as the bitmap.
#include "win32/comctl32/ImageList.h"

#include "win32/gdi32/Pixels.h"

#include <windows.h>

namespace {

struct BitmapHandle {
    HBITMAP handle;
    ~BitmapHandle() { DeleteObject(handle); }
};

// CLR_DEFAULT takes the colour of the strip's top-left pixel as the transparent one.
std::optional<COLORREF> mask_colour_of(HBITMAP strip, COLORREF crMask)
{
    if (crMask == CLR_NONE)
        return std::nullopt;
    if (crMask != CLR_DEFAULT)
        return crMask;
    std::shared_ptr<gdi::Entry> holder;
    gdi::Bitmap *bitmap = gdi::find<gdi::Bitmap>(strip, holder);
    return bitmap ? std::optional(gdi::read_pixel(bitmap->pixels(), 0, 0)) : std::nullopt;
}

} // namespace

// Only bitmaps are taken; icons and cursors are added to a list one by one.
HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                       UINT uFlags)
{
    if (uType != IMAGE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE loaded = LoadImageA(hi, lpbmp, IMAGE_BITMAP, 0, 0, uFlags);
    if (!loaded)
        return nullptr;
    BitmapHandle strip{static_cast<HBITMAP>(loaded)};
    BITMAP info{};
    GetObjectA(strip.handle, sizeof info, &info);
    auto mask_colour = mask_colour_of(strip.handle, crMask);
    UINT depth = info.bmBitsPixel == 32 ? ILC_COLOR32 : ILC_COLOR24;
    HIMAGELIST list = ImageList_Create(cx, info.bmHeight, depth | (mask_colour ? ILC_MASK : 0), 0, cGrow);
    if (!list)
        return nullptr;
    int first = mask_colour ? ImageList_AddMasked(list, strip.handle, *mask_colour)
                            : ImageList_Add(list, strip.handle, nullptr);
    if (first < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}
