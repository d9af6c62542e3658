// The ListBox class's peer: a list widget showing the control's items and selection. Owner-drawn
// lists have none: the control draws them itself.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_list_box_peer(DWORD style, QWidget *parent);

} // namespace ui::qt
