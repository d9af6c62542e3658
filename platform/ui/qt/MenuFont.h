// Menu bars and popups draw in the menu font of the program's non-client metrics, so a program
// that gives its menus another face (a Japanese one, say) sees its menus in it.
#pragma once

#include <QFont>

namespace ui::qt {

QFont menu_font();
// Gives every QMenu and QMenuBar the menu font as the metrics have it now.
void follow_menu_font();

} // namespace ui::qt
