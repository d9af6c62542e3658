// The Qt peers of the model's menus: a window's menu bar as a QMenuBar, a tracked popup as a
// QMenu shown with popup() (never exec(): the model's menu loop pumps Qt's events), each item
// mirrored from the model and what a person does with it handed back as menu input.
#pragma once

#include <windef.h>

#include <functional>

class QMenuBar;

namespace ui::qt {

// Makes the model's menus show through Qt from now on. Call it on the thread that runs Qt, with
// a QApplication made, from the Qt backing's start-up.
void install_menu_backing();

// The QMenuBar that mirrors a window's menu bar, or null when it has none.
QMenuBar *menu_bar_of(HWND window);
// Told of each window's QMenuBar when it is made and, with null, when it goes, so the window's
// peer can place it above the client area. The bar is the menu backing's own.
void place_menu_bars_with(std::function<void(HWND, QMenuBar *)> placer);

} // namespace ui::qt
