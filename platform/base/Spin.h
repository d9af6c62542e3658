// Waiting by spinning, for waits that usually end sooner than a sleeping thread wakes up.
#pragma once

#include <chrono>
#include <thread>

namespace base {

inline void pause_processor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until `ready()` or `until`; whether it became ready. Every 20 us the spin lets a thread
// waiting for this CPU run: the scheduler often wakes the other side of a hand-over onto the CPU
// of the side that woke it, which would otherwise spin in its way. Yielding more often costs a
// system call each time, which the spinning side pays for in the work it does next.
template <typename Ready>
bool spin_until(std::chrono::steady_clock::time_point until, Ready ready)
{
    constexpr int checks_per_clock_read = 64;
    constexpr auto yield_interval = std::chrono::microseconds(20);
    auto next_yield = std::chrono::steady_clock::now() + yield_interval;
    while (true) {
        for (int i = 0; i < checks_per_clock_read; ++i) {
            if (ready())
                return true;
            pause_processor();
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return ready();
        if (now >= next_yield) {
            std::this_thread::yield();
            next_yield = now + yield_interval;
        }
    }
}

} // namespace base
