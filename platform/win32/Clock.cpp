/*
 * Keeps the clock in force in an atomic pointer, where null stands for the monotonic clock, and
 * implements the clock a test moves by hand. Sleepers on a TestClock block on its condition
 * variable until advance has moved the count far enough. After waking them, advance calls the
 * registered listener, so that waits held elsewhere can look at the time again.
 */
#include "win32/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace win32 {
namespace {

class MonotonicClock final : public Clock {
public:
    DWORD now() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The cast keeps the low 32 bits, so the count returns to 0 every 4294967296 ms, about
        // 49.7 days.
        return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
    }
    void sleep(DWORD milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    DWORD real_wait(DWORD milliseconds) override { return milliseconds; }
};

std::atomic<Clock *> installed{nullptr};
std::atomic<void (*)()> advance_listener{nullptr};

} // namespace

Clock &real_clock()
{
    static MonotonicClock clock;
    return clock;
}

Clock &clock()
{
    Clock *chosen = installed.load(std::memory_order_acquire);
    return chosen ? *chosen : real_clock();
}

void set_clock(Clock *clock)
{
    installed.store(clock, std::memory_order_release);
}

void set_advance_listener(void (*listener)())
{
    advance_listener.store(listener, std::memory_order_release);
}

DWORD TestClock::now()
{
    std::lock_guard guard(lock_);
    return now_;
}

void TestClock::sleep(DWORD milliseconds)
{
    std::unique_lock guard(lock_);
    DWORD start = now_;
    // Unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 it gives 0x20, 32
    // ms.
    moved_.wait(guard, [&] { return now_ - start >= milliseconds; });
}

DWORD TestClock::real_wait(DWORD)
{
    return INFINITE;
}

void TestClock::advance(DWORD milliseconds)
{
    {
        std::lock_guard guard(lock_);
        now_ += milliseconds;
    }
    moved_.notify_all();
    // Outside the lock: the listener wakes waiters that read the clock again.
    if (auto listener = advance_listener.load(std::memory_order_acquire))
        listener();
}

} // namespace win32
