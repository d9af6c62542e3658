#include "ui/qt/DispatcherWait.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

namespace ui::qt {
namespace {

class DispatcherWait final : public win32::ui::EventWait {
public:
    DispatcherWait() : dispatcher_(QAbstractEventDispatcher::instance()) { limit_.setSingleShot(true); }

    // The limit's timer ends the wait by firing: the dispatcher returns from any event it served.
    void wait_for_events(DWORD milliseconds) override
    {
        if (milliseconds == 0) {
            run_pending();
            return;
        }
        if (milliseconds != INFINITE)
            limit_.start(static_cast<int>(std::min<DWORD>(milliseconds, INT_MAX)));
        dispatcher_->processEvents(QEventLoop::WaitForMoreEvents);
        limit_.stop();
    }

    // Qt's dispatcher keeps a wake-up that comes before its wait.
    void wake_up() override { dispatcher_->wakeUp(); }

    void run_pending() override { dispatcher_->processEvents(QEventLoop::AllEvents); }

private:
    QAbstractEventDispatcher *dispatcher_;
    QTimer limit_;
};

} // namespace

std::unique_ptr<win32::ui::EventWait> make_dispatcher_wait()
{
    return std::make_unique<DispatcherWait>();
}

} // namespace ui::qt
