// The msctls_updown32 class's peer: two arrow buttons, one above the other (side by side for
// UDS_HORZ), on the halves where the control takes a click as toward its maximum or minimum.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_updown_peer(DWORD style, QWidget *parent);

} // namespace ui::qt
