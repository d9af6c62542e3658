/*
 * Emulates kernel spin locks with an atomic word and a yielding wait, and keeps the IRQL as a
 * plain number per thread. Acquiring saves the old level for the caller, who passes it back on
 * release. The interlocked list calls do both through a scoped holder, so their list work and
 * return value are finished before the lock is dropped.
 */
#include <ntddk.h>

#include <atomic>
#include <thread>

namespace {

constexpr ULONG_PTR lock_free = 0;
constexpr ULONG_PTR lock_held = 1;

thread_local KIRQL current_irql = PASSIVE_LEVEL;

void acquire(PKSPIN_LOCK lock)
{
    std::atomic_ref<ULONG_PTR> word(*lock);
    // The exchange alone takes the lock; the inner loop merely reads until the word looks free, so
    // waiters do not keep writing to it. A thread that already holds the lock would wait here
    // forever.
    while (word.exchange(lock_held, std::memory_order_acquire) != lock_free)
        while (word.load(std::memory_order_relaxed) != lock_free)
            std::this_thread::yield();
}

void release(PKSPIN_LOCK lock)
{
    std::atomic_ref<ULONG_PTR>(*lock).store(lock_free, std::memory_order_release);
}

// RAII over a driver's spin lock, for the list calls below.
class Held {
public:
    explicit Held(PKSPIN_LOCK lock) : lock_(lock) { KeAcquireSpinLock(lock_, &old_); }
    ~Held() { KeReleaseSpinLock(lock_, old_); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    PKSPIN_LOCK lock_;
    KIRQL old_ = PASSIVE_LEVEL;
};

} // namespace

void KeInitializeSpinLock(PKSPIN_LOCK SpinLock)
{
    *SpinLock = lock_free;
}

void KeAcquireSpinLock(PKSPIN_LOCK SpinLock, PKIRQL OldIrql)
{
    *OldIrql = current_irql;
    acquire(SpinLock);
    current_irql = DISPATCH_LEVEL;
}

// Nested locks unwind through the saved levels: taking A then B saves PASSIVE_LEVEL and then
// DISPATCH_LEVEL, so releasing B stays at DISPATCH_LEVEL and releasing A returns to PASSIVE_LEVEL.
void KeReleaseSpinLock(PKSPIN_LOCK SpinLock, KIRQL NewIrql)
{
    release(SpinLock);
    current_irql = NewIrql;
}

KIRQL KeGetCurrentIrql()
{
    return current_irql;
}

PLIST_ENTRY ExInterlockedInsertTailList(PLIST_ENTRY ListHead, PLIST_ENTRY ListEntry, PKSPIN_LOCK Lock)
{
    Held held(Lock);
    // Read before the insertion, which overwrites Blink. An empty head links to itself, so that
    // case is reported as null.
    PLIST_ENTRY previous_tail = IsListEmpty(ListHead) ? nullptr : ListHead->Blink;
    InsertTailList(ListHead, ListEntry);
    return previous_tail;
}

PLIST_ENTRY ExInterlockedInsertHeadList(PLIST_ENTRY ListHead, PLIST_ENTRY ListEntry, PKSPIN_LOCK Lock)
{
    Held held(Lock);
    PLIST_ENTRY previous_head = IsListEmpty(ListHead) ? nullptr : ListHead->Flink;
    InsertHeadList(ListHead, ListEntry);
    return previous_head;
}

PLIST_ENTRY ExInterlockedRemoveHeadList(PLIST_ENTRY ListHead, PKSPIN_LOCK Lock)
{
    Held held(Lock);
    return IsListEmpty(ListHead) ? nullptr : RemoveHeadList(ListHead);
}
