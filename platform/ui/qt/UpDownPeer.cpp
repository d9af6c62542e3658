/*
 * Draws an up-down control as two raised buttons with arrows. Each paint works both rectangles out
 * afresh from the widget's present size and the orientation read from the style at construction,
 * then has the Qt style draw a bevel and an arrow in each. No position or pressed state is kept
 * here, so a change of the control's state only asks for another paint.
 */
#include "ui/qt/UpDownPeer.h"

#include "ui/qt/ControlPeer.h"

#include <commctrl.h>

#include <QPainter>
#include <QStyleOptionButton>

#include <array>

namespace ui::qt {
namespace {

struct Arrow {
    QRect area;
    QStyle::PrimitiveElement shape;
};

class UpDownPeer final : public QWidget, public ShowsControlState {
public:
    UpDownPeer(DWORD style, QWidget *parent) : QWidget(parent), horizontal_(style & UDS_HORZ) {}

    // The arrows show no state of the control's beyond its enabling, which Qt carries.
    void show_state(HWND) override { update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const Arrow &arrow : arrows())
            paint_arrow(painter, arrow);
    }

private:
    // Toward the maximum: the upper half, or the right half of a horizontal control.
    std::array<Arrow, 2> arrows() const
    {
        if (horizontal_) {
            // The second half takes the odd pixel, so the two cover the whole width: 17 splits
            // into 8 and 9.
            int half = width() / 2;
            return {Arrow{{0, 0, half, height()}, QStyle::PE_IndicatorArrowLeft},
                    Arrow{{half, 0, width() - half, height()}, QStyle::PE_IndicatorArrowRight}};
        }
        int half = height() / 2;
        return {Arrow{{0, 0, width(), half}, QStyle::PE_IndicatorArrowUp},
                Arrow{{0, half, width(), height() - half}, QStyle::PE_IndicatorArrowDown}};
    }

    void paint_arrow(QPainter &painter, const Arrow &arrow)
    {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = arrow.area;
        option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        // The arrow is drawn over the bevel, two pixels in on each side: an 18 by 12 half leaves
        // it 14 by 8.
        option.rect = arrow.area.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(arrow.shape, &option, &painter, this);
    }

    bool horizontal_;
};

} // namespace

std::unique_ptr<QWidget> make_updown_peer(DWORD style, QWidget *parent)
{
    return std::make_unique<UpDownPeer>(style, parent);
}

} // namespace ui::qt
