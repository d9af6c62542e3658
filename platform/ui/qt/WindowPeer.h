// The peer of a window the model paints: its paint events ask the window for WM_PAINT, with a
// device context over the event's painter. A paint the model makes on its own (a WM_PAINT taken
// from the queue, UpdateWindow) draws into an image first, which the widget then shows through
// a synchronous repaint, as Qt lets a widget paint only inside its paint event.
#pragma once

#include <windows.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace ui::qt {

class WindowPeer : public QWidget {
public:
    WindowPeer(HWND window, QWidget *parent);

    bool in_paint_event() const { return event_painter_ != nullptr; }
    // Whether a window's WM_PAINT runs inside a paint event of Qt's now.
    static bool any_in_paint_event() { return paint_events_under_way_ > 0; }
    // Null while the window is not on the screen yet.
    HDC begin_paint(const RECT &client_rect);
    void end_paint(HDC dc);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool on_screen() const;
    void paint_frame(QPainter &painter, QPoint origin);
    void paint_through_model(QPainter &painter, const QRect &area);
    void show_drawn_image(QPainter &painter);

    HWND window_;
    QPainter *event_painter_ = nullptr;
    // A paint outside a paint event, until it is shown.
    QImage drawn_;
    std::unique_ptr<QPainter> drawn_painter_;
    QRect drawn_area_; // client coordinates
    int open_paints_ = 0;
    bool drawn_ready_ = false;
    static inline int paint_events_under_way_ = 0;
};

} // namespace ui::qt
