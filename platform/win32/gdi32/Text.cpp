// Text output and measurement through the selected font.
#include "win32/gdi32/Text.h"
#include "win32/gdi32/DeviceContexts.h"

#include <windows.h>

#include <string_view>

namespace {

// A negative count means the text runs to its terminating null, so the pointer must not be null in
// that case.
std::string_view text_of(LPCSTR text, int count)
{
    return count < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(count));
}

// Characters placed one by one at the advances the caller gives.
void draw_spaced(gdi::DeviceContext &dc, POINT cell, std::string_view text, const INT *advances, const gdi::Clip &clip)
{
    // Needs one advance for each character. From x = 10 with advances 7 and 9, the characters land
    // at 10 and 17. In opaque mode each character also fills its own measured cell, over whatever
    // the previous one left there.
    for (std::size_t i = 0; i < text.size(); ++i) {
        gdi::draw_text(dc, cell, text.substr(i, 1), clip);
        cell.x += advances[i];
    }
}

} // namespace

namespace gdi {

// The cell is filled first in an opaque background mode.
void draw_text(DeviceContext &dc, POINT cell, std::string_view text, const Clip &clip)
{
    FontSpec font = font_of(dc);
    // The box takes its size from the measured text: an extent of 40 by 16 at (10, 5) fills up to
    // (50, 21). The fill has to precede the text, or it would cover the glyphs.
    if (dc.state.background_mode == OPAQUE) {
        SIZE extent = dc.canvas->measure(text, font);
        RECT box{cell.x, cell.y, cell.x + extent.cx, cell.y + extent.cy};
        dc.canvas->fill(clip, box, dc.state.background_colour, Raster::copy);
    }
    dc.canvas->text(clip, cell, text, font, dc.state.text_colour);
}

} // namespace gdi

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gdi::draw_text(*target.dc, gdi::to_device(*target.dc, POINT{x, y}), text_of(lpString, c), target.dc->state.clip);
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCSTR lpString, UINT c,
                        const INT *lpDx)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    // A null string is accepted when the count is zero, which lets a caller use the function only
    // to fill the rectangle.
    if (!lpString && c) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gdi::DeviceContext &dc = *target.dc;
    gdi::Clip clip = dc.state.clip;
    // The opaque fill uses the context's own clip; only the text drawn afterwards is also held to
    // the rectangle. The narrowing is done on a local copy, so the context keeps its clip for
    // later calls.
    if (lprect) {
        RECT box = gdi::to_device(dc, *lprect);
        if (options & ETO_OPAQUE)
            dc.canvas->fill(clip, box, dc.state.background_colour, gdi::Raster::copy);
        // An empty clip means no restriction, so the box alone becomes the clip; otherwise the two
        // are intersected.
        if (options & ETO_CLIPPED)
            clip = clip ? gdi::intersection(*clip, box) : box;
    }
    std::string_view text = lpString ? std::string_view(lpString, c) : std::string_view();
    POINT cell = gdi::to_device(dc, POINT{x, y});
    // lpDx must hold at least c entries. Empty text simply runs the spaced loop zero times, and
    // the other branch skips it explicitly.
    if (lpDx)
        draw_spaced(dc, cell, text, lpDx, clip);
    else if (!text.empty())
        gdi::draw_text(dc, cell, text, clip);
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    // Unlike TextOutA, a negative count is refused here rather than read as null-terminated text.
    // A null string with a zero count is measured as empty text.
    if ((!lpString && c) || c < 0 || !psizl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string_view text = lpString ? std::string_view(lpString, static_cast<std::size_t>(c)) : std::string_view();
    *psizl = target.dc->canvas->measure(text, gdi::font_of(*target.dc));
    return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return FALSE;
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gdi::FontSpec font = gdi::font_of(*target.dc);
    gdi::FontMetrics m = target.dc->canvas->metrics(font);
    constexpr BYTE first_char = 0x20;
    constexpr BYTE last_char = 0xff;
    constexpr BYTE variable_pitch_flag = 0x01; // set for a proportional font, against its name
    *lptm = TEXTMETRICA{};
    // The height is the sum of its two parts, so 13 above the baseline and 3 below give 16.
    // Leading is reported separately and not added. Fields not assigned here keep the zero from
    // the reset above.
    lptm->tmHeight = m.ascent + m.descent;
    lptm->tmAscent = m.ascent;
    lptm->tmDescent = m.descent;
    lptm->tmInternalLeading = m.internal_leading;
    lptm->tmExternalLeading = m.external_leading;
    lptm->tmAveCharWidth = m.average_width;
    lptm->tmMaxCharWidth = m.max_width;
    lptm->tmWeight = font.weight;
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = first_char;
    lptm->tmLastChar = last_char;
    lptm->tmDefaultChar = '?';
    lptm->tmBreakChar = ' ';
    lptm->tmItalic = font.italic;
    lptm->tmUnderlined = font.underline;
    lptm->tmStruckOut = font.strike_out;
    // A font whose average and widest characters are equally wide counts as fixed pitch: 8 and 8
    // give 0, while 7 and 14 set the flag. The family bits stay zero in both cases.
    lptm->tmPitchAndFamily = m.average_width == m.max_width ? 0 : variable_pitch_flag;
    lptm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}
