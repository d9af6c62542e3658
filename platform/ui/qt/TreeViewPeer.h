// The SysTreeView32 class's peer: draws the rows the control lays out, each where the control's
// own item rectangles put it, so that a click lands on the item the control finds there. It
// changes nothing itself: expanding, collapsing and selecting are the control's, from the input
// the filter hands it.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_tree_view_peer(QWidget *parent);

} // namespace ui::qt
