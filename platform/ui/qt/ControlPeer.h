// A standard control's peer: a Qt widget that shows the control's state as the control's own
// messages tell it, and never changes it itself (its input goes to the control as messages).
#pragma once

#include <windows.h>

#include <QString>

namespace ui::qt {

class ShowsControlState {
public:
    virtual ~ShowsControlState() = default;
    virtual void show_state(HWND control) = 0;
};

// WM_GETTEXT's answer.
QString text_of(HWND control);
DWORD style_of(HWND control);

} // namespace ui::qt
