// Where a peer stands: which window a widget is the peer of, and how the window's rectangles in
// the model become the widget's geometry. A top-level peer is the window's client area (the
// window system draws the frame) with its menu bar's row above it; a child peer is the whole
// window, its frame inside it.
#pragma once

#include <windows.h>

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace ui::qt {

// Null for a widget that stands for no window, or no longer does.
HWND window_of(const QObject *widget);
void stand_for(QWidget &widget, HWND window);
void stand_down(QWidget &widget);

// The row a top-level window's menu bar takes at the top of its peer; 0 without a bar.
int menu_bar_height(HWND window);
// The top left of the window's client area in its peer's coordinates.
QPoint client_origin(HWND window, const QWidget &peer);
// The peer's geometry for the window as the model has it now.
QRect peer_geometry(HWND window, const QWidget &peer);

RECT rect_of(const QRect &rect);
QRect qrect_of(const RECT &rect);

} // namespace ui::qt
