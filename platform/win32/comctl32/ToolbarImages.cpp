// The pictures of a toolbar's buttons: from its image lists once a program gives them (a disabled
// button from the disabled list when there is one), else from the bitmaps TB_ADDBITMAP added,
// where image n is the n-th cell of image_size across the strips in the order they came.
#include "win32/comctl32/ToolbarState.h"

namespace win32::ui {
namespace {

const ImageStrip *strip_of(const ToolbarImages &images, int image)
{
    for (const ImageStrip &strip : images.strips)
        if (image >= strip.first && image < strip.first + strip.count)
            return &strip;
    return nullptr;
}

// Every other pixel in the face colour: the picture shows through, faded, as a disabled one.
void fade(HDC dc, POINT at, SIZE size)
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < size.cy; ++y)
        for (int x = (y & 1); x < size.cx; x += 2)
            SetPixel(dc, at.x + x, at.y + y, face);
}

void draw_from_lists(HDC dc, const ToolbarImages &images, int image, POINT at, bool enabled)
{
    if (!enabled && images.disabled) {
        ImageList_Draw(images.disabled, image, dc, at.x, at.y, ILD_TRANSPARENT);
        return;
    }
    ImageList_Draw(images.normal, image, dc, at.x, at.y, ILD_TRANSPARENT);
    if (!enabled)
        fade(dc, at, images.image_size);
}

void draw_from_strips(HDC dc, const ToolbarImages &images, int image, POINT at, bool enabled)
{
    const ImageStrip *strip = strip_of(images, image);
    if (strip == nullptr)
        return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ before = SelectObject(source, strip->bitmap);
    SIZE size = images.image_size;
    BitBlt(dc, at.x, at.y, size.cx, size.cy, source, (image - strip->first) * size.cx, 0, SRCCOPY);
    SelectObject(source, before);
    DeleteDC(source);
    if (!enabled)
        fade(dc, at, size);
}

} // namespace

void draw_button_image(HDC dc, const ToolbarImages &images, int image, POINT at, bool enabled)
{
    if (image < 0)
        return;
    if (images.normal || (!enabled && images.disabled))
        draw_from_lists(dc, images, image, at, enabled);
    else
        draw_from_strips(dc, images, image, at, enabled);
}

void free_images(ToolbarImages &images)
{
    for (ImageStrip &strip : images.strips)
        if (strip.owned)
            DeleteObject(strip.bitmap);
    images.strips.clear();
}

} // namespace win32::ui
