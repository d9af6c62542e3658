// The ComboBox class's peer: a closed box showing the chosen item (with a line edit for the
// text part of CBS_DROPDOWN and CBS_SIMPLE), and a list of its own that shows while the control
// says it is dropped. A click on an item of that list goes to the control as its list pick. And
// the peer of a ComboBoxEx32, the window around such a box.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_combo_box_peer(DWORD style, QWidget *parent);
// A ComboBoxEx32's own window: as tall on the screen as its inner box's closed field.
std::unique_ptr<QWidget> make_combo_box_ex_peer(HWND window, QWidget *parent);

} // namespace ui::qt
