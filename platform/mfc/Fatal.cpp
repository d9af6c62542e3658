/*
 * Prints where the index failed and its valid range to stderr, then aborts.
 */
#include "mfc/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace mfc {

void fail_index(long long index, long long size, const char *where)
{
    std::fprintf(stderr, "%s: index %lld outside 0..%lld\n", where, index, size - 1);
    std::abort();
}

} // namespace mfc
