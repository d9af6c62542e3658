#pragma once

#include <ntdef.h>

#include <chrono>

namespace nt::ke {

using hundred_ns = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;

// 100 ns units since 1 January 1601 UTC, the system time of every time stamp in the kernel.
LONGLONG system_time();

// The kernel's start: tick counts and interrupt time count from here.
void restart_clock();

} // namespace nt::ke
