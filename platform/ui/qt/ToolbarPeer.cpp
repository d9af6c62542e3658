/*
 * Paints and behaves as a WindowPeer, except that a tooltip event is answered with the text
 * toolbar_tip_at gives for the mouse's place.
 */
#include "ui/qt/ToolbarPeer.h"

#include "ui/qt/PeerPlace.h"
#include "win32/comctl32/ToolbarTips.h"

#include <QHelpEvent>
#include <QToolTip>

namespace ui::qt {
namespace {

class ToolbarPeer final : public WindowPeer {
public:
    ToolbarPeer(HWND toolbar, QWidget *parent) : WindowPeer(toolbar, parent), toolbar_(toolbar) {}

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return WindowPeer::event(event);
        auto *help = static_cast<QHelpEvent *>(event);
        // The event's position counts from the peer's corner, while the toolbar is asked in client
        // coordinates, hence the subtraction.
        QPoint client = help->pos() - client_origin(toolbar_, *this);
        std::string tip = win32::ui::toolbar_tip_at(toolbar_, POINT{client.x(), client.y()});
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromLocal8Bit(tip.c_str()), this);
        // Handled even without a tip, so the event does not go on to the parent widget.
        return true;
    }

private:
    HWND toolbar_;
};

} // namespace

std::unique_ptr<QWidget> make_toolbar_peer(HWND toolbar, QWidget *parent)
{
    return std::make_unique<ToolbarPeer>(toolbar, parent);
}

} // namespace ui::qt
