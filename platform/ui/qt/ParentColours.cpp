/*
 * Sends a control's parent the given message with a scratch memory DC, then reads the parent's
 * choices back from that DC and from the brush it returned.
 */
#include "ui/qt/ParentColours.h"

#include "win32/gdi32/DeviceContexts.h"

namespace ui::qt {
namespace {

QColor colour_of(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

} // namespace

std::optional<ParentColours> ask_parent_colours(HWND control, UINT message)
{
    HWND parent = GetParent(control);
    if (parent == nullptr)
        return std::nullopt;
    HDC dc = CreateCompatibleDC(nullptr);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    std::optional<ParentColours> answer;
    // Without a brush, colours set on the DC are dropped too.
    if (brush != nullptr) {
        answer = ParentColours{colour_of(GetTextColor(dc)), std::nullopt, std::nullopt};
        if (auto fill = gdi::brush_colour(brush))
            answer->background = colour_of(*fill);
        // A new DC starts out OPAQUE, so this applies unless the parent changed the mode.
        if (GetBkMode(dc) == OPAQUE)
            answer->text_background = colour_of(GetBkColor(dc));
    }
    DeleteDC(dc);
    return answer;
}

} // namespace ui::qt
