#include "ui/qt/WindowPeer.h"

#include "ui/qt/PainterCanvas.h"
#include "ui/qt/PeerPlace.h"

#include <QPaintEvent>
#include <QWindow>

namespace ui::qt {

WindowPeer::WindowPeer(HWND window, QWidget *parent) : QWidget(parent), window_(window)
{
    // The window erases and paints every pixel itself, as on Windows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool WindowPeer::on_screen() const
{
    QWindow *shown = window()->windowHandle();
    return isVisible() && shown && shown->isExposed();
}

HDC WindowPeer::begin_paint(const RECT &client_rect)
{
    QRect area = qrect_of(client_rect);
    if (event_painter_)
        return make_painter_dc(*event_painter_, size());
    // Nothing drawn before the window system shows the window would be seen: Qt paints all of
    // it when it comes on the screen, asking the window again, so this paint draws nowhere.
    if (!on_screen())
        return nullptr;
    if (open_paints_++ == 0) {
        RECT client{};
        GetClientRect(window_, &client);
        drawn_ = QImage(qMax<LONG>(client.right, 1), qMax<LONG>(client.bottom, 1), QImage::Format_ARGB32_Premultiplied);
        drawn_.fill(Qt::transparent);
        drawn_painter_ = std::make_unique<QPainter>(&drawn_);
        drawn_area_ = area;
    } else {
        drawn_area_ = drawn_area_.united(area);
    }
    return make_painter_dc(*drawn_painter_, drawn_.size());
}

void WindowPeer::end_paint(HDC dc)
{
    DeleteDC(dc);
    if (event_painter_ || open_paints_ == 0 || --open_paints_ > 0)
        return;
    drawn_painter_.reset();
    drawn_ready_ = true;
    QRect shown = drawn_area_.translated(client_origin(window_, *this));
    if (isVisible() && !shown.isEmpty())
        repaint(shown);
    drawn_ready_ = false;
    drawn_ = QImage();
}

namespace {

QColor colour_of(int system_colour)
{
    COLORREF colour = GetSysColor(system_colour);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

} // namespace

// What a child's default WM_NCPAINT would draw: its frame in the face colour, a line for WS_BORDER.
// A top-level window's frame is the window system's; its menu bar's row lies under the bar.
void WindowPeer::paint_frame(QPainter &painter, QPoint origin)
{
    RECT client{};
    GetClientRect(window_, &client);
    QRegion frame = QRegion(rect()).subtracted(QRect(origin, QSize(client.right, client.bottom)));
    painter.setClipRegion(frame);
    painter.fillRect(rect(), colour_of(COLOR_BTNFACE));
    if (!isWindow() && (GetWindowLongA(window_, GWL_STYLE) & WS_BORDER)) {
        painter.setPen(colour_of(COLOR_WINDOWFRAME));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setClipping(false);
}

void WindowPeer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QPoint origin = client_origin(window_, *this);
    if (!origin.isNull())
        paint_frame(painter, origin);
    QRect asked = event->rect().translated(-origin);
    if (drawn_ready_) {
        show_drawn_image(painter);
        if (drawn_area_.contains(asked))
            return;
    }
    painter.translate(origin);
    paint_through_model(painter, asked);
}

// The model learns what Qt lost, erases it and paints it at once; the window's own repaint
// request for it is the paint under way.
void WindowPeer::paint_through_model(QPainter &painter, const QRect &area)
{
    event_painter_ = &painter;
    ++paint_events_under_way_;
    RECT asked = rect_of(area);
    InvalidateRect(window_, &asked, TRUE);
    SendMessageA(window_, WM_PAINT, 0, 0);
    --paint_events_under_way_;
    event_painter_ = nullptr;
}

void WindowPeer::show_drawn_image(QPainter &painter)
{
    QPoint origin = client_origin(window_, *this);
    painter.drawImage(drawn_area_.topLeft() + origin, drawn_, drawn_area_);
}

} // namespace ui::qt
