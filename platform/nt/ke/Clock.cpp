/*
 * Serves time in 100 ns units from two sources. System time comes from the wall clock, while tick
 * counts and interrupt time measure a steady clock from one shared start instant, so setting the
 * machine's clock moves only the first. Delays accept either a relative span or an absolute system
 * time.
 */
#include "nt/ke/Clock.h"

#include <ntddk.h>

#include <atomic>
#include <thread>

namespace nt::ke {
namespace {

using Steady = std::chrono::steady_clock;

// Seconds from 1601-01-01 to 1970-01-01, in system time units.
constexpr LONGLONG unix_epoch_in_system_time = 116444736000000000LL;
// The classic clock interrupt of 15.625 ms, in 100 ns units.
constexpr ULONG time_increment = 156250;

std::atomic<Steady::rep> boot_instant{Steady::now().time_since_epoch().count()};

LONGLONG since_boot()
{
    Steady::duration elapsed = Steady::now().time_since_epoch() - Steady::duration(boot_instant.load());
    return std::chrono::duration_cast<hundred_ns>(elapsed).count();
}

} // namespace

LONGLONG system_time()
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return unix_epoch_in_system_time + std::chrono::duration_cast<hundred_ns>(now).count();
}

void restart_clock()
{
    boot_instant = Steady::now().time_since_epoch().count();
}

} // namespace nt::ke

void KeQueryTickCount(PLARGE_INTEGER CurrentCount)
{
    // Whole ticks only, the remainder is dropped: one second is 10,000,000 / 156,250 = 64 ticks.
    CurrentCount->QuadPart = nt::ke::since_boot() / nt::ke::time_increment;
}

ULONG KeQueryTimeIncrement()
{
    return nt::ke::time_increment;
}

void KeQuerySystemTime(PLARGE_INTEGER CurrentTime)
{
    CurrentTime->QuadPart = nt::ke::system_time();
}

ULONGLONG KeQueryInterruptTime()
{
    return static_cast<ULONGLONG>(nt::ke::since_boot());
}

NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER Interval)
{
    // Negative means relative: -10,000,000 sleeps one second. Zero or a past system time leaves no
    // positive span and just yields.
    LONGLONG span = Interval->QuadPart < 0 ? -Interval->QuadPart : Interval->QuadPart - nt::ke::system_time();
    if (span > 0)
        std::this_thread::sleep_for(nt::ke::hundred_ns(span));
    else
        std::this_thread::yield();
    return STATUS_SUCCESS;
}
