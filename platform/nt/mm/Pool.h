#pragma once

#include <ntddk.h>

#include <cstddef>

namespace nt::mm {

// Pool blocks carry their tag and size in a header so that a free with the wrong tag, or a
// double free, is caught at once instead of corrupting the heap.
struct PoolStatistics {
    std::size_t live_blocks;
    std::size_t live_bytes;
};

PoolStatistics pool_statistics();

struct TagUsage {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t allocations = 0; // every allocation ever made under the tag
};

TagUsage pool_usage(ULONG tag);

// While a PoolFailure lives, the allocations it selects return NULL, so that a test can walk a
// driver through its out-of-memory paths. One failure plan at a time.
class PoolFailure {
public:
    static PoolFailure nth_allocation(std::size_t n); // 1 is the next allocation
    static PoolFailure every_allocation_with_tag(ULONG tag);
    static PoolFailure every_allocation();

    PoolFailure(const PoolFailure &) = delete;
    PoolFailure &operator=(const PoolFailure &) = delete;
    ~PoolFailure();

    std::size_t failures() const; // allocations refused so far

private:
    PoolFailure() = default;
};

// The kernel's own allocations that must not fail (the request that closes a file): the
// plan of a PoolFailure does not apply to them.
PVOID allocate_must_succeed(SIZE_T bytes, ULONG tag);

// Frees a block after zeroing it, for a buffer that held a caller's data (a password in a
// control request): the pool does not wipe what it gets back.
void free_wiped(PVOID block);

// A pool tag from its four characters as they read in a dump ("Irp " for 'Irp ').
constexpr ULONG pool_tag(const char (&text)[5])
{
    return static_cast<ULONG>(static_cast<unsigned char>(text[0])) |
           static_cast<ULONG>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<ULONG>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<ULONG>(static_cast<unsigned char>(text[3])) << 24;
}

} // namespace nt::mm
