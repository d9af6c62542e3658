// The pictures of a toolbar's buttons, from the bitmaps TB_ADDBITMAP added: image n is the n-th
// cell of image_size across the strips, in the order they were added.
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

} // namespace

void draw_button_image(HDC dc, const ToolbarImages &images, int image, POINT at, bool enabled)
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

void free_images(ToolbarImages &images)
{
    for (ImageStrip &strip : images.strips)
        if (strip.owned)
            DeleteObject(strip.bitmap);
    images.strips.clear();
}

} // namespace win32::ui
