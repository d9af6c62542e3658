/*
 * Blocks threads until objects are signalled, over one process-wide mutex and condition variable.
 * A waiting thread holds the lock and calls try_satisfy; if that takes nothing, it sleeps in
 * wait_for_signal, which lets the lock go meanwhile, and then tries again. Code that signals an
 * object changes it under the lock, releases the lock and calls wake_waiters, which rouses the
 * sleepers and runs the registered wake functions.
 */
#include "win32/kernel32/WaitDispatcher.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace win32 {
namespace {

struct Dispatcher {
    std::mutex lock;
    std::condition_variable signalled;
    // Guards wakers only; taken after the dispatcher lock is let go.
    std::mutex wakers_lock;
    std::vector<std::weak_ptr<std::function<void()>>> wakers;
};

Dispatcher &dispatcher()
{
    static Dispatcher instance;
    return instance;
}

} // namespace

DispatcherLock lock_dispatcher()
{
    return DispatcherLock(dispatcher().lock);
}

void wake_waiters()
{
    Dispatcher &d = dispatcher();
    d.signalled.notify_all();
    // The functions run from shared copies once wakers_lock is let go: one that creates or
    // destroys a WakeOnSignal would otherwise lock that mutex twice.
    std::vector<std::shared_ptr<std::function<void()>>> to_wake;
    {
        std::lock_guard guard(d.wakers_lock);
        for (auto &weak : d.wakers)
            if (auto wake = weak.lock())
                to_wake.push_back(std::move(wake));
    }
    for (auto &wake : to_wake)
        (*wake)();
}

void wait_for_signal(DispatcherLock &lock, DWORD milliseconds)
{
    // INFINITE is 0xFFFFFFFF, which wait_for would take as about 49 days. Either wait may also end
    // without a signal, so the caller has to test its objects again.
    if (milliseconds == INFINITE)
        dispatcher().signalled.wait(lock);
    else
        dispatcher().signalled.wait_for(lock, std::chrono::milliseconds(milliseconds));
}

WakeOnSignal::WakeOnSignal(std::function<void()> wake) : wake_(std::make_shared<std::function<void()>>(std::move(wake)))
{
    Dispatcher &d = dispatcher();
    std::lock_guard guard(d.wakers_lock);
    d.wakers.push_back(wake_);
}

WakeOnSignal::~WakeOnSignal()
{
    Dispatcher &d = dispatcher();
    std::lock_guard guard(d.wakers_lock);
    std::erase_if(d.wakers, [this](const auto &weak) {
        auto wake = weak.lock();
        return !wake || wake == wake_;
    });
}

std::optional<Satisfied> try_satisfy(const std::vector<std::shared_ptr<Waitable>> &objects, bool all, DWORD thread)
{
    if (!all) {
        for (DWORD index = 0; index < objects.size(); ++index)
            if (objects[index]->signalled_for(thread))
                return Satisfied{index, objects[index]->acquire(thread)};
        return std::nullopt;
    }
    // All objects are tested before one is taken, so a wait that fails here changes nothing.
    bool every = std::all_of(objects.begin(), objects.end(), [&](const auto &object) { return object->signalled_for(thread); });
    if (!every)
        return std::nullopt;
    // A wait for all speaks of the first abandoned object it took, if any.
    std::optional<Satisfied> abandoned;
    // acquire stands first in the condition so that it runs for each object: with 1 and 2
    // abandoned, both are taken and index 1 is reported.
    for (DWORD index = 0; index < objects.size(); ++index)
        if (objects[index]->acquire(thread) && !abandoned)
            abandoned = Satisfied{index, true};
    return abandoned.value_or(Satisfied{});
}

Result<std::vector<std::shared_ptr<Waitable>>> waitables_of(DWORD count, const HANDLE *handles)
{
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD index = 0; index < count; ++index) {
        auto object = std::dynamic_pointer_cast<Waitable>(find_handle(handles[index]));
        if (!object)
            return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
        objects.push_back(std::move(object));
    }
    return objects;
}

DWORD wait_result(const Satisfied &satisfied)
{
    return (satisfied.abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + satisfied.index;
}

} // namespace win32
