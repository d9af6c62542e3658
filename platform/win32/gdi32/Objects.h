// The process's GDI objects: every HBITMAP, HBRUSH, HPEN, HFONT, HRGN, HDC and HICON names an
// entry of one table. Stock objects are entries too, which DeleteObject leaves alone.
#pragma once

#include "win32/gdi32/Canvas.h"

#include <windef.h>
#include <wingdi.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace gdi {

struct Bitmap {
    LONG width = 0;
    LONG height = 0;
    WORD bits_per_pixel = 32;
    LONG stride = 0;
    bool bottom_up = false;
    bool dib_section = false;
    std::vector<RGBQUAD> palette;
    std::vector<BYTE> bits;

    Pixels pixels() { return {bits.data(), width, height, stride, bits_per_pixel, bottom_up, palette}; }
};

struct Brush {
    COLORREF colour = 0;
    bool hollow = false;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Font {
    LOGFONTA log{};
};

struct Region {
    RECT box{};
};

// An icon keeps copies of the bitmaps it was made from. A monochrome icon has no colour
// bitmap: its mask is twice as tall, the AND half above the XOR half.
struct Icon {
    Bitmap colour;
    Bitmap mask;
    bool monochrome = false;
    // A 32-bit colour bitmap with any alpha is drawn by its alpha, and its mask ignored.
    bool alpha = false;
    bool is_icon = true;
    POINT hotspot{};

    LONG width() const { return mask.width; }
    LONG height() const { return monochrome ? mask.height / 2 : mask.height; }
};

// What a device context holds between calls; SaveDC keeps a copy of it.
struct DcState {
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF text_colour = RGB(0, 0, 0);
    COLORREF background_colour = RGB(255, 255, 255);
    int background_mode = OPAQUE;
    POINT viewport_origin{};
    POINT window_origin{};
    Clip clip;
    POINT position{};
};

struct DeviceContext {
    bool memory = false;
    DcState state;
    std::vector<DcState> saved;
    std::unique_ptr<Canvas> canvas;
    SIZE size{};
};

using Object = std::variant<Bitmap, Brush, Pen, Font, Region, Icon, DeviceContext>;

struct Entry {
    Object object;
    bool stock = false;
};

HGDIOBJ insert_object(Object object, bool stock = false);
// Null for a handle that names no entry.
std::shared_ptr<Entry> find_object(HGDIOBJ handle);
void remove_object(HGDIOBJ handle);
// Whether a device context holds the object now or in a state SaveDC kept.
bool is_selected(HGDIOBJ handle);

template <typename T>
T *find(HGDIOBJ handle, std::shared_ptr<Entry> &holder)
{
    holder = find_object(handle);
    return holder ? std::get_if<T>(&holder->object) : nullptr;
}

// Checks every lookup of the calls: a null or foreign handle, or one of another kind, sets
// ERROR_INVALID_HANDLE and gives null.
template <typename T>
T *find_or_fail(HGDIOBJ handle, std::shared_ptr<Entry> &holder);

HGDIOBJ stock_object(int index);
// The 1 x 1 monochrome bitmap every memory device context starts with.
HGDIOBJ default_bitmap();

} // namespace gdi
