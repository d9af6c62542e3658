/*
 * Turns the font handle a control reports into a QFont by way of its LOGFONTA.
 */
#include "ui/qt/ControlFont.h"

#include "ui/qt/Fonts.h"
#include "win32/gdi32/DeviceContexts.h"

#include <QApplication>

namespace ui::qt {

QFont font_of_control(HWND control)
{
    auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    LOGFONTA log{};
    // A handle that fills no whole LOGFONTA counts as no font.
    if (font == nullptr || GetObjectA(font, sizeof log, &log) != sizeof log)
        return QApplication::font();
    return font_of(gdi::font_spec(log));
}

} // namespace ui::qt
