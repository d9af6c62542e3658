// A standard control's peer: a Qt widget that shows the control's state as the control's own
// messages tell it, and never changes it itself (its input goes to the control as messages).
#pragma once

#include <windows.h>

#include <QRect>
#include <QString>

namespace ui::qt {

class ShowsControlState {
public:
    virtual ~ShowsControlState() = default;
    virtual void show_state(HWND control) = 0;
};

// A peer that stands on part of its window's rectangle: a closed combo box is as high as its
// selection field, the rest of the window's height being its dropped list's.
class TakesPartOfItsWindow {
public:
    virtual ~TakesPartOfItsWindow() = default;
    virtual QRect part_of(const QRect &window_geometry) const = 0;
};

// WM_GETTEXT's answer.
QString text_of(HWND control);
DWORD style_of(HWND control);

} // namespace ui::qt
