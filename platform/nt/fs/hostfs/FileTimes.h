/*
 * Converts host times to FILETIME counts and back in whole-number arithmetic, losing whatever is
 * finer than 100 ns.
 */
#pragma once

#include <ntdef.h>

#include <ctime>

namespace nt::fs::hostfs {

// FILETIME counts 100 ns intervals from 1601; the host counts seconds and nanoseconds from 1970.
constexpr LONGLONG seconds_from_1601_to_1970 = 11644473600LL;
constexpr LONGLONG intervals_per_second = 10000000LL;
constexpr LONGLONG nanoseconds_per_interval = 100;

constexpr LONGLONG filetime_of(const timespec &time)
{
    // The division drops the rest: 250 ns adds 2 intervals.
    return (static_cast<LONGLONG>(time.tv_sec) + seconds_from_1601_to_1970) * intervals_per_second +
           time.tv_nsec / nanoseconds_per_interval;
}

constexpr timespec timespec_of(LONGLONG filetime)
{
    LONGLONG seconds = filetime / intervals_per_second - seconds_from_1601_to_1970;
    // Taken from the count since 1601, so a time before 1970 has negative seconds but, for a
    // non-negative count, still 0 to 999999900 nanoseconds.
    long nanoseconds = static_cast<long>((filetime % intervals_per_second) * nanoseconds_per_interval);
    return timespec{static_cast<time_t>(seconds), nanoseconds};
}

} // namespace nt::fs::hostfs
