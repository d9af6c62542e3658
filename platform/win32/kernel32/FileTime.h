// FILETIME arithmetic: 100-ns ticks since 1601-01-01 UTC.
#pragma once

#include <windef.h>

#include <cstdint>
#include <ctime>

namespace win32 {

constexpr std::uint64_t ticks_per_second = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t unix_epoch_seconds = 11'644'473'600;

// The low 32 bits go first, matching FILETIME's field order.
inline FILETIME to_filetime(std::uint64_t ticks)
{
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

inline std::uint64_t ticks_of(const FILETIME &time)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

inline std::uint64_t ticks_of(const timespec &duration)
{
    // A plain length, with no epoch added: 2 s and 150 ns give 20,000,001 ticks, the rest cut off.
    return static_cast<std::uint64_t>(duration.tv_sec) * ticks_per_second +
           static_cast<std::uint64_t>(duration.tv_nsec) / 100;
}

} // namespace win32
