// What a control's parent answers to WM_CTLCOLOR*: the DC's text colour and background mode the
// parent set, and the brush the control's background is filled with. A parent that answers
// nothing leaves the control in the system's colours.
#pragma once

#include <windows.h>

#include <QColor>

#include <optional>

namespace ui::qt {

struct ParentColours {
    QColor text;
    // None for a hollow brush: the parent's own drawing shows through.
    std::optional<QColor> background;
    // Behind the letters themselves, when the parent left the DC's background mode OPAQUE.
    std::optional<QColor> text_background;
};

std::optional<ParentColours> ask_parent_colours(HWND control, UINT message);

} // namespace ui::qt
