// Driving a popup the model's menu loop shows through Qt: finding it once it shows, from within
// the loop, and its items by text.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace ui_qt_test {

// Polls for the popup a millisecond apart, for as long as a slow machine could need.
constexpr int popup_polls = 5000;

// Runs `act` on the popup once Qt shows it, from within the menu loop.
inline void when_popup_shows(std::function<void(QMenu &)> act, int polls_left = popup_polls)
{
    QTimer::singleShot(polls_left == popup_polls ? 0 : 1, [act = std::move(act), polls_left]() mutable {
        if (auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget()); shown && shown->isVisible())
            act(*shown);
        else if (polls_left > 0)
            when_popup_shows(std::move(act), polls_left - 1);
    });
}

// A click as the mouse gives it: pressed and let go over the item.
inline void click_item(QMenu &menu, QAction &action)
{
    QPointF at = menu.actionGeometry(&action).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, menu.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, menu.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &press);
    QCoreApplication::sendEvent(&menu, &release);
}

inline QAction *action_named(QWidget &widget, const char *text)
{
    for (QAction *action : widget.actions())
        if (action->text() == QString::fromUtf8(text))
            return action;
    return nullptr;
}

// The window with the open menu drawn over it where it shows on the screen.
inline QImage picture_with_menu(QWidget &frame, QMenu &menu)
{
    QPixmap window_shot = frame.grab();
    QPixmap menu_shot = menu.grab();
    QPoint offset = menu.mapToGlobal(QPoint(0, 0)) - frame.mapToGlobal(QPoint(0, 0));
    QImage picture(std::max(window_shot.width(), offset.x() + menu_shot.width()),
                   std::max(window_shot.height(), offset.y() + menu_shot.height()), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, window_shot);
    painter.drawPixmap(offset, menu_shot);
    return picture;
}

} // namespace ui_qt_test
