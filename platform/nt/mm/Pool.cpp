/*
 * Serves pool allocations from the C++ heap, putting a header before each block and keeping totals
 * overall and by tag. Allocation first consults the active failure plan, then gets memory, then
 * records it; freeing checks the header's mark, takes the block off the books and returns the
 * memory. Misuse such as a wrong tag prints a message and aborts. Totals and plan share one book
 * under one lock.
 */
#include "nt/mm/Pool.h"

#include "base/Wipe.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace nt::mm {
namespace {

constexpr ULONG live_block_mark = 0x4C4F4F50;  // "POOL"
constexpr ULONG freed_block_mark = 0x45455246; // "FREE"
constexpr ULONG untagged_pool_tag = pool_tag("None");

// Aligned to 16 so that its size is a multiple of 16 and the body that follows it is 16-byte
// aligned too.
struct alignas(16) BlockHeader {
    ULONG mark;
    ULONG tag;
    SIZE_T size;
};

enum class FailureMode { none, nth, tag, all };

// One lock for the accounting and the failure plan; it is never held while calling out.
struct PoolBook {
    std::mutex lock;
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::unordered_map<ULONG, TagUsage> by_tag;
    FailureMode mode = FailureMode::none;
    std::size_t countdown = 0;
    ULONG failing_tag = 0;
    std::size_t failures = 0;
};

PoolBook &book()
{
    // Built on first use, so allocations made while other static objects are being constructed
    // find it ready.
    static PoolBook instance;
    return instance;
}

[[noreturn]] void bug_check(const char *why, const void *block)
{
    std::fprintf(stderr, "pool: %s at %p\n", why, block);
    std::abort();
}

// Call with the book's lock held, once per allocation attempt, because a call uses up one step of
// the countdown.
bool planned_to_fail(PoolBook &b, ULONG tag)
{
    bool fails = false;
    switch (b.mode) {
    case FailureMode::none:
        break;
    case FailureMode::nth:
        // A countdown of 3 goes to 2, then 1, and the third call reaches 0 and fails. It then
        // stays at 0, so later allocations succeed; a plan started with 0 refuses nothing.
        fails = b.countdown != 0 && --b.countdown == 0;
        break;
    case FailureMode::tag:
        fails = tag == b.failing_tag;
        break;
    case FailureMode::all:
        fails = true;
        break;
    }
    if (fails)
        ++b.failures;
    return fails;
}

PVOID allocate(SIZE_T bytes, ULONG tag, bool may_fail)
{
    PoolBook &b = book();
    {
        // The lock covers just the plan check and is taken again for the accounting, so the heap
        // is called without it. A refused allocation leaves the totals alone.
        std::lock_guard guard(b.lock);
        if (may_fail && planned_to_fail(b, tag))
            return nullptr;
    }
    void *raw = ::operator new(sizeof(BlockHeader) + bytes, std::align_val_t{alignof(BlockHeader)}, std::nothrow);
    if (!raw)
        return nullptr;
    auto *header = new (raw) BlockHeader{live_block_mark, tag, bytes};
    std::lock_guard guard(b.lock);
    ++b.live_blocks;
    b.live_bytes += bytes;
    TagUsage &usage = b.by_tag[tag];
    ++usage.live_blocks;
    usage.live_bytes += bytes;
    ++usage.allocations;
    // Callers get the address just past the header; header_of steps back by the same amount.
    return header + 1;
}

BlockHeader *header_of(PVOID block)
{
    auto *header = static_cast<BlockHeader *>(block) - 1;
    if (header->mark != live_block_mark)
        bug_check(header->mark == freed_block_mark ? "double free" : "free of a non-pool block", block);
    return header;
}

// Takes a header that header_of has already checked. Its size and tag are read for the accounting
// before the memory goes back.
void release(BlockHeader *header)
{
    PoolBook &b = book();
    {
        std::lock_guard guard(b.lock);
        --b.live_blocks;
        b.live_bytes -= header->size;
        TagUsage &usage = b.by_tag[header->tag];
        --usage.live_blocks;
        usage.live_bytes -= header->size;
    }
    header->mark = freed_block_mark;
    ::operator delete(header, std::align_val_t{alignof(BlockHeader)});
}

void set_plan(FailureMode mode, std::size_t countdown, ULONG tag)
{
    PoolBook &b = book();
    std::lock_guard guard(b.lock);
    // Ending a plan is accepted at any time, which the PoolFailure destructor relies on; starting
    // one while another is active aborts.
    if (mode != FailureMode::none && b.mode != FailureMode::none)
        bug_check("a second pool failure plan while one is active", nullptr);
    b.mode = mode;
    b.countdown = countdown;
    b.failing_tag = tag;
    // Reset when a plan ends as well as when it starts, so failures() has to be read while the
    // PoolFailure is alive.
    b.failures = 0;
}

} // namespace

PoolStatistics pool_statistics()
{
    PoolBook &b = book();
    std::lock_guard guard(b.lock);
    return {b.live_blocks, b.live_bytes};
}

TagUsage pool_usage(ULONG tag)
{
    PoolBook &b = book();
    std::lock_guard guard(b.lock);
    auto found = b.by_tag.find(tag);
    return found == b.by_tag.end() ? TagUsage{} : found->second;
}

PoolFailure PoolFailure::nth_allocation(std::size_t n)
{
    set_plan(FailureMode::nth, n, 0);
    // Returned without a copy or move, so the destructor that ends the plan runs once, for the
    // caller's object.
    return PoolFailure{};
}

PoolFailure PoolFailure::every_allocation_with_tag(ULONG tag)
{
    set_plan(FailureMode::tag, 0, tag);
    return PoolFailure{};
}

PoolFailure PoolFailure::every_allocation()
{
    set_plan(FailureMode::all, 0, 0);
    return PoolFailure{};
}

PoolFailure::~PoolFailure()
{
    set_plan(FailureMode::none, 0, 0);
}

std::size_t PoolFailure::failures() const
{
    PoolBook &b = book();
    std::lock_guard guard(b.lock);
    return b.failures;
}

PVOID allocate_must_succeed(SIZE_T bytes, ULONG tag)
{
    PVOID block = allocate(bytes, tag, false);
    if (!block)
        bug_check("must-succeed allocation failed", nullptr);
    return block;
}

void free_wiped(PVOID block)
{
    BlockHeader *header = header_of(block);
    // The length comes from the header, so the caller need not know it. Wiping has to precede
    // release, after which the block no longer belongs to the pool.
    base::wipe(block, header->size);
    release(header);
}

} // namespace nt::mm

using namespace nt::mm;

PVOID ExAllocatePoolWithTag(POOL_TYPE, SIZE_T NumberOfBytes, ULONG Tag)
{
    return allocate(NumberOfBytes, Tag, true);
}

PVOID ExAllocatePool(POOL_TYPE PoolType, SIZE_T NumberOfBytes)
{
    return ExAllocatePoolWithTag(PoolType, NumberOfBytes, untagged_pool_tag);
}

void ExFreePoolWithTag(PVOID P, ULONG Tag)
{
    BlockHeader *header = header_of(P);
    // The tag is compared before anything is released, so a mismatch aborts with the block and the
    // totals intact.
    if (header->tag != Tag)
        bug_check("free with a tag other than the allocation's", P);
    release(header);
}

void ExFreePool(PVOID P)
{
    release(header_of(P));
}
