// The toolbar's peer: the model paints the buttons as for any window it paints, and the peer
// shows the tip of the button the mouse rests on, which it asks of the toolbar's parent.
#pragma once

#include "ui/qt/WindowPeer.h"

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_toolbar_peer(HWND toolbar, QWidget *parent);

} // namespace ui::qt
