// For tests on the thread that runs Qt: every message the queue holds is dispatched and Qt does
// what it has to, deletions too, a few rounds over, since each may post more.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <windows.h>

namespace ui_qt_test {

inline void pump_until_done()
{
    for (int round = 0; round < 3; ++round) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace ui_qt_test
