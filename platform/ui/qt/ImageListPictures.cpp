// Image list images as pictures for Qt's items.
#include "ui/qt/ImageListPictures.h"

#include <windows.h>

#include <QImage>

namespace ui::qt {

QPixmap picture_of(HIMAGELIST images, int index)
{
    int width = 0, height = 0;
    if (!images || index < 0 || index >= ImageList_GetImageCount(images) ||
        !ImageList_GetIconSize(images, &width, &height))
        return {};
    BITMAPINFO info{};
    // A negative height makes the rows run top-down, the order QImage reads them in; 32-bit rows
    // need no padding, so each is width * 4 bytes.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    // ILD_TRANSPARENT leaves masked pixels unpainted, so this fill is what shows through them.
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    ImageList_Draw(images, index, dc, 0, 0, ILD_TRANSPARENT);
    QImage image(static_cast<const uchar *>(bits), width, height, width * 4, QImage::Format_RGB32);
    // The image only borrows the section's memory, so its pixels are copied before DeleteObject
    // frees them.
    QPixmap picture = QPixmap::fromImage(image.copy());
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return picture;
}

} // namespace ui::qt
