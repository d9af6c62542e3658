/*
 * Creates the predefined GDI brushes, pens and fonts and a one-pixel monochrome bitmap on first
 * request, then hands out the same handles from that point on. GetStockObject goes through
 * stock_object to the table held by stock(), which default_bitmap reads too, so whichever call
 * comes first fills both.
 */
#include "win32/gdi32/Objects.h"
#include "win32/gdi32/Pixels.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <mutex>

namespace gdi {
namespace {

// DEFAULT_GUI_FONT is 17, so the table has 18 slots; DC_BRUSH and DC_PEN, 18 and 19, fall outside
// it and yield null.
constexpr int stock_count = DEFAULT_GUI_FONT + 1;

Font stock_font(const char *face, LONG height, LONG weight)
{
    Font font;
    font.log.lfHeight = height;
    font.log.lfWeight = weight;
    // strncpy pads the remainder with zeros, which terminates the short names passed here.
    std::strncpy(font.log.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// Indexes Windows leaves unused (9, 15) stay empty.
std::optional<Object> make_stock(int index)
{
    switch (index) {
    case WHITE_BRUSH: return Brush{RGB(255, 255, 255)};
    case LTGRAY_BRUSH: return Brush{RGB(192, 192, 192)};
    case GRAY_BRUSH: return Brush{RGB(128, 128, 128)};
    case DKGRAY_BRUSH: return Brush{RGB(64, 64, 64)};
    case BLACK_BRUSH: return Brush{RGB(0, 0, 0)};
    case NULL_BRUSH: return Brush{0, true};
    case WHITE_PEN: return Pen{PS_SOLID, 1, RGB(255, 255, 255)};
    case BLACK_PEN: return Pen{PS_SOLID, 1, RGB(0, 0, 0)};
    case NULL_PEN: return Pen{PS_NULL, 1, 0};
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // A negative height asks for that character height, while the positive 16 of the system font
    // asks for a cell height including internal leading.
    case SYSTEM_FIXED_FONT: return stock_font("Courier New", -13, FW_NORMAL);
    case ANSI_VAR_FONT: return stock_font("MS Sans Serif", -11, FW_NORMAL);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return stock_font("System", 16, FW_BOLD);
    case DEFAULT_GUI_FONT: return stock_font("MS Shell Dlg", -11, FW_NORMAL);
    default: return std::nullopt;
    }
}

Bitmap one_pixel_monochrome()
{
    Bitmap bitmap;
    bitmap.width = 1;
    bitmap.height = 1;
    bitmap.bits_per_pixel = 1;
    bitmap.stride = row_bytes(1, 1, 2);
    bitmap.palette = monochrome_palette();
    bitmap.bits.assign(static_cast<std::size_t>(bitmap.stride), 0);
    return bitmap;
}

struct Stock {
    std::once_flag made;
    std::array<HGDIOBJ, stock_count> objects{};
    HGDIOBJ bitmap = nullptr;
};

Stock &stock()
{
    static Stock instance;
    // Threads that arrive together wait here until the table is complete. If an insertion throws,
    // the flag stays unset and the next call tries again.
    std::call_once(instance.made, [] {
        for (int i = 0; i < stock_count; ++i)
            if (auto object = make_stock(i))
                instance.objects[static_cast<std::size_t>(i)] = insert_object(std::move(*object), true);
        instance.bitmap = insert_object(one_pixel_monochrome(), true);
    });
    return instance;
}

} // namespace

HGDIOBJ stock_object(int index)
{
    // Checked before stock() is touched, so a bad index neither builds the table nor reads outside
    // it.
    if (index < 0 || index >= stock_count)
        return nullptr;
    return stock().objects[static_cast<std::size_t>(index)];
}

HGDIOBJ default_bitmap()
{
    return stock().bitmap;
}

} // namespace gdi

HGDIOBJ WINAPI GetStockObject(int i)
{
    return gdi::stock_object(i);
}
