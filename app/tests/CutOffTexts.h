// The static texts of a window that the Qt backing cannot show whole: each is laid out as its
// peer draws it (the control's font, word wrap, the '&' taken as a mnemonic) in the control's
// client area, and one that needs more height or width than the area has is reported. The
// font's last pixel row lies below its descenders and stays blank, so a text may lose it.
#pragma once

#include "ui/driver/Driver.h"
#include "ui/qt/ControlFont.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

namespace app::testing {

// "id 1031 needs 290x95, has 290x60: Rijndael, ..." for each visible text that does not fit.
inline std::vector<std::string> cut_off_texts(const ui::driver::Driver &driver, HWND window)
{
    std::vector<std::string> cut;
    for (const ui::driver::ControlState &control : driver.controls(window)) {
        LONG style = GetWindowLongA(control.window, GWL_STYLE);
        DWORD type = static_cast<DWORD>(style) & SS_TYPEMASK;
        bool text_static = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
        if (control.class_name != "Static" || !text_static || !control.visible || control.text.empty())
            continue;
        RECT client{};
        GetClientRect(control.window, &client);
        int flags = Qt::TextWordWrap | (style & SS_NOPREFIX ? 0 : Qt::TextShowMnemonic);
        QRect room(0, 0, client.right, client.bottom);
        QRect needed = QFontMetrics(ui::qt::font_of_control(control.window))
                           .boundingRect(QRect(0, 0, client.right, 1 << 16), flags, QString::fromStdString(control.text));
        if (needed.height() - 1 <= room.height() && needed.width() <= room.width())
            continue;
        cut.push_back("id " + std::to_string(control.id) + " needs " + std::to_string(needed.width()) + "x" +
                      std::to_string(needed.height()) + ", has " + std::to_string(room.width()) + "x" +
                      std::to_string(room.height()) + ": " + control.text);
    }
    return cut;
}

} // namespace app::testing
