// An index outside a string or an array is a fault of the calling program; the framework stops
// the program there rather than read or write past the end.
#pragma once

namespace mfc {

[[noreturn]] void fail_index(long long index, long long size, const char *where);

inline void check_index(long long index, long long size, const char *where)
{
    if (index < 0 || index >= size)
        fail_index(index, size, where);
}

} // namespace mfc
