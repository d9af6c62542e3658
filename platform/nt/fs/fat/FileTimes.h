#pragma once

#include "nt/fs/fat/Layout.h"

#include <ntdef.h>

namespace nt::fs::fat {

// A FAT date and time, to two seconds, with the creation time's finer tenths.
struct FatTime {
    u16 date;
    u16 time;
    u8 tenths; // hundredths of a second, 0..199, as the creation time keeps them
};

// FILETIME (100 ns from 1601) of a FAT date and time; 0 for a date of 0 (never set).
LONGLONG filetime_of(u16 date, u16 time, u8 hundredths = 0);

// The FAT date and time of a FILETIME, clamped to the years a FAT date holds (1980..2107).
FatTime fat_time_of(LONGLONG filetime);

// Now, as a FILETIME.
LONGLONG now();

} // namespace nt::fs::fat
