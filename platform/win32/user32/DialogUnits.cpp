// Dialog units: a quarter of the dialog font's average character width across, an eighth of its
// height down. The average is taken over the alphabet, as Windows measures it, not the font's
// own tmAveCharWidth, so that a template lays out alike whatever font the face maps to.
#include "win32/gdi32/FontFaces.h"
#include "win32/user32/Dialogs.h"

#include <windows.h>

namespace win32::ui {
namespace {

constexpr const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int alphabet_length = sizeof alphabet - 1;
constexpr int horizontal_units_per_width = 4;
constexpr int vertical_units_per_height = 8;

LONG scaled(LONG units, LONG base, LONG per)
{
    return MulDiv(units, base, per);
}

} // namespace

DialogFontChoice font_of_template(const DialogTemplate &dialog)
{
    if (!dialog.font)
        return {static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), false};
    const DialogFont &font = *dialog.font;
    int weight = font.weight ? font.weight : FW_NORMAL;
    HFONT made = CreateFontA(gdi::height_of_points(font.point_size), 0, 0, 0, weight, font.italic, FALSE, FALSE,
                             font.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, font.typeface.c_str());
    return {made, made != nullptr};
}

SIZE base_units_of(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, alphabet, alphabet_length, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    DeleteDC(dc);
    // Half the width of 26 characters, rounded up from the half.
    return {(extent.cx / (alphabet_length / 2) + 1) / 2, metrics.tmHeight};
}

RECT dialog_units_to_pixels(const RECT &rect, SIZE base_units)
{
    return {scaled(rect.left, base_units.cx, horizontal_units_per_width),
            scaled(rect.top, base_units.cy, vertical_units_per_height),
            scaled(rect.right, base_units.cx, horizontal_units_per_width),
            scaled(rect.bottom, base_units.cy, vertical_units_per_height)};
}

// A template's place and size are scaled apart, so a control's width does not depend on where it lies.
RECT dialog_units_to_pixels(const DialogRect &rect, SIZE base_units)
{
    LONG left = scaled(rect.x, base_units.cx, horizontal_units_per_width);
    LONG top = scaled(rect.y, base_units.cy, vertical_units_per_height);
    return {left, top, left + scaled(rect.cx, base_units.cx, horizontal_units_per_width),
            top + scaled(rect.cy, base_units.cy, vertical_units_per_height)};
}

} // namespace win32::ui

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    auto state = win32::ui::dialog_state(hDlg);
    if (!state || !lpRect) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = win32::ui::dialog_units_to_pixels(*lpRect, state->base_units);
    return TRUE;
}

// The base units of the system font, which dialogs without a font of their own use.
LONG WINAPI GetDialogBaseUnits()
{
    SIZE units = win32::ui::base_units_of(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return MAKELONG(units.cx, units.cy);
}
