// A backing that writes down what the model told it and lets a test see when a thread of the
// model has gone idle in its wait.
#pragma once

#include "win32/user32/Backing.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace user32_test {

// The model's threads and the test's threads may call in at the same time, so `told_`, `waits_`
// and `stopped_` are used only under `lock_`. An IdleWait takes this lock while holding its own;
// nothing here may take the two the other way round, or threads could deadlock.
class TestBacking final : public win32::ui::Backing {
public:
    struct Told {
        std::string what;
        HWND window;
        // All zero for calls that carry no rectangle.
        RECT rect;
    };

    ~TestBacking() override = default;

    void window_created(const win32::ui::BackedWindow &window) override { tell("created", window.window, window.screen_rect); }
    void window_destroyed(HWND window) override { tell("destroyed", window); }
    void window_moved(HWND window, const RECT &rect) override { tell("moved", window, rect); }
    void window_reparented(HWND window, HWND) override { tell("reparented", window); }
    void window_shown(HWND window, bool visible) override { tell(visible ? "shown" : "hidden", window); }
    void window_enabled(HWND window, bool enabled) override { tell(enabled ? "enabled" : "disabled", window); }
    void window_retitled(HWND window, const std::string &) override { tell("retitled", window); }
    void window_z_ordered(HWND window, HWND) override { tell("z-ordered", window); }
    void window_focused(HWND window) override { tell("focused", window); }
    void repaint_requested(HWND window, const RECT &rect) override { tell("repaint", window, rect); }
    HDC begin_paint(HWND window, const RECT &rect) override
    {
        tell("begin paint", window, rect);
        return paint_dc;
    }
    void end_paint(HWND window, HDC dc) override { tell(dc == paint_dc ? "end paint" : "end paint of a stray dc", window); }

    std::unique_ptr<win32::ui::EventWait> event_wait_for_this_thread() override
    {
        // The wait keeps a reference to this backing, which must therefore outlive every wait it
        // hands out.
        return std::make_unique<IdleWait>(*this);
    }

    std::vector<Told> told()
    {
        std::lock_guard guard(lock_);
        // Returns a copy made under the lock, so the caller can walk it while other threads add
        // entries.
        return told_;
    }

    std::vector<std::string> told_of(HWND window)
    {
        std::vector<std::string> about;
        // told() takes the lock itself. The mutex is not recursive, so it must not be held here
        // already.
        for (const Told &t : told())
            if (t.window == window)
                about.push_back(t.what);
        return about;
    }

    // Returns once some thread has begun a wait after the `seen`-th one; the count of waits.
    unsigned long long wait_for_idle(unsigned long long seen)
    {
        std::unique_lock guard(lock_);
        // Gives up after ten seconds or once watching has stopped, so only a result above `seen`
        // proves a new wait. A wait that began before this call counts too: with `seen` 3 and the
        // count already at 4 it returns at once.
        idle_.wait_for(guard, std::chrono::seconds(10), [&] { return waits_ > seen || stopped_; });
        return waits_;
    }

    void stop_watching()
    {
        {
            std::lock_guard guard(lock_);
            // Never reset, so later calls to wait_for_idle return without waiting.
            stopped_ = true;
        }
        idle_.notify_all();
    }

    // A made-up handle, not a real device context; end_paint compares against it to notice a wrong
    // one.
    HDC const paint_dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0xDC));

private:
    class IdleWait final : public win32::ui::EventWait {
    public:
        explicit IdleWait(TestBacking &owner) : owner_(owner) {}
        void wait_for_events(DWORD milliseconds) override
        {
            // Held from the check of `woken_` until the thread sleeps, so that a wake_up cannot
            // slip in between and be lost.
            std::unique_lock guard(lock_);
            // Idle only when nothing woke it in the meantime: it will block with its queue seen empty.
            if (!woken_)
                owner_.note_wait();
            auto woken = [this] { return woken_; };
            // Taken as a number of milliseconds, INFINITE would be a limit of about 49 days.
            if (milliseconds == INFINITE)
                wakes_.wait(guard, woken);
            else
                wakes_.wait_for(guard, std::chrono::milliseconds(milliseconds), woken);
            // Uses up the wake-up. Several that came before or during one wait end only that one.
            woken_ = false;
        }
        void wake_up() override
        {
            {
                std::lock_guard guard(lock_);
                // Remembered when no thread is waiting yet: the next wait then returns at once and
                // is not counted as idle.
                woken_ = true;
            }
            wakes_.notify_one();
        }
        void run_pending() override {}

    private:
        TestBacking &owner_;
        std::mutex lock_;
        std::condition_variable wakes_;
        bool woken_ = false;
    };

    void note_wait()
    {
        {
            std::lock_guard guard(lock_);
            // Counts the waits of all threads together and only grows, so a test can pass an
            // earlier count as `seen`.
            ++waits_;
        }
        idle_.notify_all();
    }

    void tell(const char *what, HWND window, RECT rect = {})
    {
        std::lock_guard guard(lock_);
        told_.push_back({what, window, rect});
    }

    std::mutex lock_;
    std::condition_variable idle_;
    std::vector<Told> told_;
    unsigned long long waits_ = 0;
    bool stopped_ = false;
};

} // namespace user32_test
