// The peers of the Button class by its style: push buttons, check boxes, radio buttons and group
// boxes. Owner-drawn and user buttons have none: the control paints them itself.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

// Null for a button that has no widget of its own.
std::unique_ptr<QWidget> make_button_peer(DWORD style, QWidget *parent);

} // namespace ui::qt
