/*
 * Turns the menu font in the non-client metrics into a QFont and makes it the application's font
 * for Qt's two menu classes.
 */
#include "ui/qt/MenuFont.h"

#include "ui/qt/Fonts.h"

#include "win32/gdi32/DeviceContexts.h"
#include "win32/user32/NonClientMetrics.h"

#include <QApplication>

namespace ui::qt {

QFont menu_font()
{
    return font_of(gdi::font_spec(win32::ui::non_client_metrics().lfMenuFont));
}

void follow_menu_font()
{
    QFont font = menu_font();
    QApplication::setFont(font, "QMenu");
    QApplication::setFont(font, "QMenuBar");
}

} // namespace ui::qt
