// Drawing an image of a list onto a device context, and handing one out as an icon.
#include "win32/comctl32/ImageList.h"

#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Icons.h"

#include <windows.h>

namespace {

using comctl::ImageList;

comctl::ListImage *image_at(ImageList &list, int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= list.images.size())
        return nullptr;
    return &list.images[static_cast<std::size_t>(i)];
}

} // namespace

// dx and dy draw only that much of the image from its top left; 0 draws all of it.
BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                             COLORREF rgbFg, UINT fStyle)
{
    auto target = gdi::find_dc(hdcDst);
    if (!target)
        return FALSE;
    auto picture = comctl::ImageLists::instance().with(himl, [&](ImageList &list) -> std::optional<gdi::Bitmap> {
        comctl::ListImage *image = image_at(list, i);
        if (!image)
            return std::nullopt;
        return comctl::composed(list, *image, {dx, dy, rgbBk, rgbFg, fStyle});
    });
    if (!picture || !*picture)
        return FALSE;
    gdi::Bitmap &drawn = **picture;
    RECT to{x, y, x + drawn.width, y + drawn.height};
    RECT from{0, 0, drawn.width, drawn.height};
    target.dc->canvas->blit(target.dc->state.clip, gdi::to_device(*target.dc, to), drawn.pixels(), from,
                            gdi::Raster::alpha_blend);
    return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

// The icon is the caller's, to be destroyed with DestroyIcon.
HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags)
{
    auto icon = comctl::ImageLists::instance().with(himl, [&](ImageList &list) -> std::optional<gdi::Icon> {
        comctl::ListImage *image = image_at(list, i);
        if (!image)
            return std::nullopt;
        return comctl::icon_of(list, *image, flags);
    });
    if (!icon || !*icon)
        return nullptr;
    return gdi::insert_icon(std::move(**icon));
}
