#include "ui/qt/ScreenWait.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace ui::qt {
namespace {

// The window system's events (mapping, exposure) and Qt's own posted work (the paints they ask
// for); a person's clicks and keys, and the host's socket, wait for the program's message loop.
constexpr QEventLoop::ProcessEventsFlags window_system_only{QEventLoop::ExcludeUserInputEvents |
                                                           QEventLoop::ExcludeSocketNotifiers};

// The deadline's timer ends a wait by firing: the dispatcher returns from any event it served.
void serve_window_system_until_exposed(const QWindow &native, QDeadlineTimer deadline)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QTimer limit;
    limit.setSingleShot(true);
    while (!native.isExposed() && !deadline.hasExpired()) {
        limit.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        dispatcher->processEvents(window_system_only | QEventLoop::WaitForMoreEvents);
    }
    limit.stop();
}

} // namespace

void bring_on_screen(QWidget &window, std::chrono::milliseconds limit)
{
    QWindow *native = window.windowHandle();
    if (!native || !window.isVisible())
        return;
    serve_window_system_until_exposed(*native, QDeadlineTimer(limit));
    // Once the window system has done what it was asked (a box hidden, a window moved), what it
    // uncovered in return has come in and is painted with the rest that is due.
    QGuiApplication::sync();
    QAbstractEventDispatcher::instance()->processEvents(window_system_only);
    QGuiApplication::sync();
}

} // namespace ui::qt
