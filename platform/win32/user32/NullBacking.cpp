// The backing of a model with nothing to show: every call is heard and forgotten, and a thread
// waits on a condition variable that posts wake.
#include "win32/user32/Backing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace win32::ui {
namespace {

// Each waiting thread has its own flag, so a wake that comes before the wait is kept and ends the
// next wait at once. Several wakes before one wait count as one.
class ConditionWait final : public EventWait {
public:
    void wait_for_events(DWORD milliseconds) override
    {
        std::unique_lock guard(lock_);
        auto woken = [this] { return woken_; };
        // INFINITE is 0xFFFFFFFF; taken as a count of milliseconds it would end after about 49.7
        // days, so it gets the wait without a limit.
        if (milliseconds == INFINITE)
            wakes_.wait(guard, woken);
        else
            wakes_.wait_for(guard, std::chrono::milliseconds(milliseconds), woken);
        // Cleared while the lock is still held, so a wake that comes after this return sets the
        // flag anew for the next wait.
        woken_ = false;
    }

    void wake_up() override
    {
        {
            std::lock_guard guard(lock_);
            woken_ = true;
        }
        wakes_.notify_one();
    }

    void run_pending() override {}

private:
    std::mutex lock_;
    std::condition_variable wakes_;
    bool woken_ = false; // guarded by lock_
};

// A non-null device context for a paint nobody sees.
HDC const null_paint_dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(1));

class NullBacking final : public Backing {
public:
    void window_created(const BackedWindow &) override {}
    void window_destroyed(HWND) override {}
    void window_moved(HWND, const RECT &) override {}
    void window_reparented(HWND, HWND) override {}
    void window_shown(HWND, bool) override {}
    void window_enabled(HWND, bool) override {}
    void window_retitled(HWND, const std::string &) override {}
    void window_z_ordered(HWND, HWND) override {}
    void window_focused(HWND) override {}
    void control_changed(HWND) override {}
    void repaint_requested(HWND, const RECT &) override {}
    HDC begin_paint(HWND, const RECT &) override { return null_paint_dc; }
    void end_paint(HWND, HDC) override {}
    std::unique_ptr<EventWait> event_wait_for_this_thread() override { return std::make_unique<ConditionWait>(); }
};

// Not owned: whoever installs a backing keeps it alive while a thread may still use it. Null
// selects the null backing.
std::atomic<Backing *> installed{nullptr};

} // namespace

Backing &backing()
{
    static NullBacking null_backing;
    // Pairs with the release store in set_backing: a thread that sees the pointer also sees the
    // backing as it was built.
    Backing *chosen = installed.load(std::memory_order_acquire);
    return chosen ? *chosen : null_backing;
}

bool backing_installed()
{
    return installed.load(std::memory_order_acquire) != nullptr;
}

void set_backing(Backing *backing)
{
    installed.store(backing, std::memory_order_release);
}

} // namespace win32::ui
