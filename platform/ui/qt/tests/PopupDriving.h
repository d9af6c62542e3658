// Driving a popup the model's menu loop shows through Qt: finding it once it shows, from within
// the loop, and its items by text.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>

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

inline QAction *action_named(QWidget &widget, const char *text)
{
    for (QAction *action : widget.actions())
        if (action->text() == QString::fromUtf8(text))
            return action;
    return nullptr;
}

} // namespace ui_qt_test
