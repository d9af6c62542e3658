// The process's time as the programs see it: GetTickCount, Sleep, timers and the last input
// time all read one clock. A test installs a clock it moves by hand, so a timer or a timeout
// of minutes fires at once, in order, and never by chance of the machine's speed.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>

namespace win32 {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since some start, wrapping as GetTickCount does.
    virtual DWORD now() = 0;
    // Returns once `milliseconds` of this clock's time have passed.
    virtual void sleep(DWORD milliseconds) = 0;
    // How long, in real milliseconds, a wait for `milliseconds` of this clock's time may block
    // before it looks again; INFINITE where only the clock's own advance can end it (the waiter
    // is then woken through the advance listener).
    virtual DWORD real_wait(DWORD milliseconds) = 0;
};

// The one listener told, on whatever thread moved a test clock, that its time moved on: the
// window model, whose waits for timers only an advance can end.
void set_advance_listener(void (*listener)());

// The machine's monotonic time.
Clock &real_clock();

// A clock that moves only when told to. Sleepers wake when it passes their deadline.
class TestClock final : public Clock {
public:
    explicit TestClock(DWORD start = 0) : now_(start) {}

    DWORD now() override;
    void sleep(DWORD milliseconds) override;
    DWORD real_wait(DWORD milliseconds) override;

    void advance(DWORD milliseconds);

private:
    std::mutex lock_;
    std::condition_variable moved_;
    DWORD now_; // guarded by lock_
};

// The clock in force: the real one unless a test installed another (null: back to the real one).
Clock &clock();
void set_clock(Clock *clock);

} // namespace win32
