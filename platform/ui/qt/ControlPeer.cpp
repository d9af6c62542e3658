/*
 * Reads a control's text and style for the peers that show them.
 */
#include "ui/qt/ControlPeer.h"

#include <string>

namespace ui::qt {

QString text_of(HWND control)
{
    auto length = static_cast<std::size_t>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    // One byte more than the length, for the terminator WM_GETTEXT writes.
    std::string text(length + 1, '\0');
    auto copied = static_cast<std::size_t>(
        SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    // Drops the terminator, and the tail if fewer bytes came.
    text.resize(std::min(copied, length));
    return QString::fromStdString(text);
}

DWORD style_of(HWND control)
{
    return static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
}

} // namespace ui::qt
