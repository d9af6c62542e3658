// The notification area's icons of this process in the desktop's own tray, through
// QSystemTrayIcon, where the desktop has one; a person's click on one reaches its window as
// Windows tells it. Without a tray (the offscreen plugin, bare Xvfb) nothing is shown and the
// window station's list is the only notification area.
#pragma once

#include <windows.h>

#include <QRect>

#include <cstddef>

namespace ui::qt {

void install_tray_backing();
// How many icons the desktop's tray shows for this process.
std::size_t shown_tray_icons();
// Where the tray shows an icon on the screen; empty when it shows none for it.
QRect tray_icon_geometry(HWND window, UINT id);

} // namespace ui::qt
