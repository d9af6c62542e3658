// What threads wait for: the objects behind waitable handles and the one lock under which they
// change state, so a wait for several objects sees them at one instant and takes them together.
// Under the dispatcher lock nothing else of kernel32 is taken but the clock's, and no wake-up
// is called.
#pragma once

#include "win32/HandleTable.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace win32 {

class Waitable {
public:
    virtual ~Waitable() = default;
    // Under the dispatcher lock: whether a wait of `thread` would be satisfied now.
    virtual bool signalled_for(DWORD thread) const = 0;
    // Under the dispatcher lock, once signalled_for said so: what the wait takes (a mutex
    // becomes the thread's). True when the object had been abandoned.
    virtual bool acquire(DWORD thread) = 0;
};

using DispatcherLock = std::unique_lock<std::mutex>;
DispatcherLock lock_dispatcher();
// After an object became signalled, without the lock: every wait looks again.
void wake_waiters();
// Blocks a plain wait until wake_waiters or `milliseconds` of real time pass.
void wait_for_signal(DispatcherLock &lock, DWORD milliseconds);

// While it lives, wake_waiters also calls `wake`: for a thread that waits for its message queue
// and for objects at once.
class WakeOnSignal {
public:
    explicit WakeOnSignal(std::function<void()> wake);
    ~WakeOnSignal();
    WakeOnSignal(const WakeOnSignal &) = delete;
    WakeOnSignal &operator=(const WakeOnSignal &) = delete;

private:
    std::shared_ptr<std::function<void()>> wake_;
};

struct Satisfied {
    DWORD index = 0; // of the object that ended a wait for any; 0 for a wait for all
    bool abandoned = false;
};

// Under the dispatcher lock: the wait taken, if it can be now: the first signalled object, or
// every object when `all` and every one is signalled.
std::optional<Satisfied> try_satisfy(const std::vector<std::shared_ptr<Waitable>> &objects, bool all, DWORD thread);

// The objects of `count` handles; ERROR_INVALID_HANDLE when one is no waitable object.
Result<std::vector<std::shared_ptr<Waitable>>> waitables_of(DWORD count, const HANDLE *handles);

// The code a satisfied wait returns: WAIT_OBJECT_0 or WAIT_ABANDONED_0 plus the index.
DWORD wait_result(const Satisfied &satisfied);

} // namespace win32
