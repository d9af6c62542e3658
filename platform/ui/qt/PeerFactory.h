// Which widget stands for a window: a standard control's own widget by its class name (any
// case), else a WindowPeer that the window paints itself.
#pragma once

#include "win32/user32/Backing.h"

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_peer(const win32::ui::BackedWindow &window, QWidget *parent);
// A control's peer shows what the control's messages say now; other peers have nothing to show.
void show_control_state(HWND window, QWidget &peer);

} // namespace ui::qt
