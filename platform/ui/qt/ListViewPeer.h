// The SysListView32 class's peer: a tree view over a table model that reads the control's rows
// and columns through its own messages when Qt asks for them. The control's header is a window
// of its own whose peer stands over the view's top edge. An owner-drawn list's rows are drawn
// by the control, onto the view's painter.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_list_view_peer(HWND list, QWidget *parent);

} // namespace ui::qt
