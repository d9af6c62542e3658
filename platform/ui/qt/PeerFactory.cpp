#include "ui/qt/PeerFactory.h"

#include "ui/qt/WindowPeer.h"

namespace ui::qt {

std::unique_ptr<QWidget> make_peer(const win32::ui::BackedWindow &window, QWidget *parent)
{
    return std::make_unique<WindowPeer>(window.window, parent);
}

void show_control_state(HWND, QWidget &) {}

} // namespace ui::qt
