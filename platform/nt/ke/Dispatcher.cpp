/*
 * Implements waits on events, mutexes, semaphores and threads, with one global lock over their
 * signal states, mutex owners and wait lists. A signaller changes the state and wakes the threads
 * queued on the object, but hands nothing over. A woken thread retakes the lock, tests its objects
 * again and either consumes the signal or goes on waiting. Objects must be initialized before they
 * are signalled or waited for.
 */
#include "nt/ke/Dispatcher.h"

#include "base/Spin.h"
#include "nt/ke/Clock.h"
#include "nt/ps/Thread.h"

#include <chrono>
#include <optional>

namespace nt::ke {
namespace {

constexpr ULONG bug_mutant_not_owned = 0xBF;
constexpr ULONG bug_semaphore_limit = 0x47;
constexpr ULONG bug_too_many_objects = 0x0C; // MAXIMUM_WAIT_OBJECTS_EXCEEDED

using Clock = std::chrono::steady_clock;

// A wake-up costs the sleeper tens of microseconds before it runs again, more on a busy machine.
// A thread whose waits end quickly, like a volume thread fed one request after another, spins
// this long first; one whose last wait outlasted it sleeps at once, so an idle thread spends
// nothing, and neither does a request thread waiting while a volume thread deciphers 64 KiB (a
// few hundred microseconds): spinning through that would keep a second core busy for a wake-up
// that costs a few per cent of the wait.
constexpr auto wait_spin_time = std::chrono::microseconds(200);

// A waiting thread hangs one of these on every object it waits for.
struct WaitEntry {
    LIST_ENTRY link;
    PKTHREAD thread;
};

// Call with the dispatcher lock held, after changing the signal state. The flag reaches a thread
// that spins, the notification one that sleeps. Entries stay linked, since each waiter removes its
// own.
void wake_waiters(DISPATCHER_HEADER &header)
{
    for (PLIST_ENTRY e = header.WaitListHead.Flink; e != &header.WaitListHead; e = e->Flink) {
        PKTHREAD thread = CONTAINING_RECORD(e, WaitEntry, link)->thread;
        thread->woken.store(true, std::memory_order_release);
        thread->wake.notify_all();
    }
}

// A mutex also counts as signalled for its owner, which lets a thread take it again without
// blocking on itself.
bool signalled_for(const DISPATCHER_HEADER &header, PKTHREAD thread)
{
    if (header.Type == MutantObject)
        return header.SignalState > 0 || reinterpret_cast<const KMUTANT &>(header).OwnerThread == thread;
    return header.SignalState > 0;
}

// Call under the same hold of the lock as the successful test, or another thread could take the
// signal in between. A mutex goes from 1 (free) to 0 when taken, then to -1 when its owner takes
// it again.
void consume(DISPATCHER_HEADER &header, PKTHREAD thread)
{
    switch (header.Type) {
    case EventSynchronizationObject:
        header.SignalState = 0;
        break;
    case SemaphoreObject:
        --header.SignalState;
        break;
    case MutantObject:
        --header.SignalState;
        reinterpret_cast<KMUTANT &>(header).OwnerThread = thread;
        break;
    default: // notification events and threads stay signalled
        break;
    }
}

// No timeout means no deadline. Zero or a past absolute time gives the present moment, so the wait
// only polls.
std::optional<Clock::time_point> deadline_of(const LARGE_INTEGER *timeout)
{
    if (!timeout)
        return std::nullopt;
    if (timeout->QuadPart < 0)
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(hundred_ns(-timeout->QuadPart));
    // The absolute time becomes a steady clock deadline here, so later changes to the wall clock
    // don't shift a wait already begun.
    LONGLONG from_now = timeout->QuadPart - system_time();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(hundred_ns(from_now > 0 ? from_now : 0));
}

// With the dispatcher lock released, until a waker marks the thread, the spin time is over or
// the deadline passes.
void spin_for_wake(std::unique_lock<std::mutex> &lock, PKTHREAD self, std::optional<Clock::time_point> deadline)
{
    Clock::time_point until = Clock::now() + wait_spin_time;
    if (deadline && *deadline < until)
        until = *deadline;
    // A signaller needs this lock to set the flag, so spinning with it held could never see a
    // wake-up.
    lock.unlock();
    base::spin_until(until, [&] { return self->woken.load(std::memory_order_acquire); });
    lock.lock();
}

NTSTATUS wait_for_objects(ULONG count, DISPATCHER_HEADER **objects, WAIT_TYPE type, const LARGE_INTEGER *timeout)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS)
        KeBugCheckEx(bug_too_many_objects, count, 0, 0, 0);
    PKTHREAD self = KeGetCurrentThread();
    std::optional<Clock::time_point> deadline = deadline_of(timeout);
    WaitEntry entries[MAXIMUM_WAIT_OBJECTS];
    bool queued = false;
    bool spun = false;

    std::unique_lock lock(dispatcher_lock());
    // The entries live on this stack frame, so every return after queueing must unlink them first,
    // with the lock still held.
    auto dequeue = [&] {
        if (queued)
            for (ULONG i = 0; i < count; ++i)
                RemoveEntryList(&entries[i].link);
    };
    for (;;) {
        if (type == WaitAny) {
            // The lowest signalled index wins, and only that object is consumed.
            for (ULONG i = 0; i < count; ++i) {
                if (signalled_for(*objects[i], self)) {
                    consume(*objects[i], self);
                    dequeue();
                    return STATUS_WAIT_0 + static_cast<NTSTATUS>(i);
                }
            }
        } else {
            // Nothing is consumed until all objects are signalled at once, so a waiting thread
            // never holds part of the set.
            bool all = true;
            for (ULONG i = 0; i < count && all; ++i)
                all = signalled_for(*objects[i], self);
            if (all) {
                for (ULONG i = 0; i < count; ++i)
                    consume(*objects[i], self);
                dequeue();
                return STATUS_WAIT_0;
            }
        }
        // Checked after the objects, so a signal present at the deadline still wins over the
        // timeout.
        if (deadline && Clock::now() >= *deadline) {
            dequeue();
            return STATUS_TIMEOUT;
        }
        // Queued once, under the same hold of the lock as the failed test, so no signal can slip
        // in unseen between the two.
        if (!queued) {
            for (ULONG i = 0; i < count; ++i) {
                entries[i].thread = self;
                InsertTailList(&objects[i]->WaitListHead, &entries[i].link);
            }
            queued = true;
        }
        if (self->spins && !spun) {
            spun = true;
            // Clearing the flag under the lock can't erase a newer wake-up, because wakers hold
            // the lock too. Any earlier signal was already seen by the test above.
            self->woken.store(false, std::memory_order_relaxed);
            spin_for_wake(lock, self, deadline);
            continue;
        }
        // Sleeping releases the lock. A spurious wake-up is harmless, as the loop tests the
        // objects again.
        if (deadline)
            self->wake.wait_until(lock, *deadline);
        else
            self->wake.wait(lock);
    }
}

// A wait that ended within the spin time makes the thread spin first the next time.
NTSTATUS wait(ULONG count, DISPATCHER_HEADER **objects, WAIT_TYPE type, const LARGE_INTEGER *timeout)
{
    Clock::time_point started = Clock::now();
    NTSTATUS status = wait_for_objects(count, objects, type, timeout);
    KeGetCurrentThread()->spins = Clock::now() - started < wait_spin_time;
    return status;
}

} // namespace

std::mutex &dispatcher_lock()
{
    static std::mutex lock;
    return lock;
}

// Takes no lock and empties the wait list, so it must run before other threads can reach the
// object.
void initialize_header(DISPATCHER_HEADER &header, UCHAR type, LONG signal_state)
{
    header.Type = type;
    header.Absolute = 0;
    header.Size = 0;
    header.Inserted = 0;
    header.SignalState = signal_state;
    InitializeListHead(&header.WaitListHead);
}

// Waiting never consumes this signal, so waits begun after the thread's end succeed at once.
void signal_thread_end(PKTHREAD thread)
{
    std::lock_guard guard(dispatcher_lock());
    thread->Header.SignalState = 1;
    wake_waiters(thread->Header);
}

} // namespace nt::ke

using namespace nt::ke;

void KeInitializeEvent(PRKEVENT Event, EVENT_TYPE Type, BOOLEAN State)
{
    initialize_header(Event->Header,
                      Type == NotificationEvent ? EventNotificationObject : EventSynchronizationObject,
                      State ? 1 : 0);
}

// All waiters wake, but with a synchronization event the first to retake the lock resets it and
// the rest wait again.
LONG KeSetEvent(PRKEVENT Event, KPRIORITY, BOOLEAN)
{
    std::lock_guard guard(dispatcher_lock());
    LONG previous = Event->Header.SignalState;
    Event->Header.SignalState = 1;
    wake_waiters(Event->Header);
    return previous;
}

void KeClearEvent(PRKEVENT Event)
{
    std::lock_guard guard(dispatcher_lock());
    Event->Header.SignalState = 0;
}

LONG KeResetEvent(PRKEVENT Event)
{
    std::lock_guard guard(dispatcher_lock());
    LONG previous = Event->Header.SignalState;
    Event->Header.SignalState = 0;
    return previous;
}

LONG KeReadStateEvent(PRKEVENT Event)
{
    std::lock_guard guard(dispatcher_lock());
    return Event->Header.SignalState;
}

void KeInitializeMutex(PRKMUTEX Mutex, ULONG)
{
    initialize_header(Mutex->Header, MutantObject, 1);
    Mutex->OwnerThread = nullptr;
    Mutex->Abandoned = FALSE;
    InitializeListHead(&Mutex->MutantListEntry);
}

LONG KeReleaseMutex(PRKMUTEX Mutex, BOOLEAN)
{
    std::lock_guard guard(dispatcher_lock());
    if (Mutex->OwnerThread != KeGetCurrentThread())
        KeBugCheckEx(bug_mutant_not_owned, reinterpret_cast<ULONG_PTR>(Mutex), 0, 0, 0);
    // Taken twice, the state is -1: the first release returns -1 and keeps the owner, the second
    // returns 0, frees the mutex and wakes its waiters.
    LONG previous = Mutex->Header.SignalState++;
    if (Mutex->Header.SignalState == 1) {
        Mutex->OwnerThread = nullptr;
        wake_waiters(Mutex->Header);
    }
    return previous;
}

LONG KeReadStateMutex(PRKMUTEX Mutex)
{
    std::lock_guard guard(dispatcher_lock());
    return Mutex->Header.SignalState;
}

void KeInitializeSemaphore(PRKSEMAPHORE Semaphore, LONG Count, LONG Limit)
{
    initialize_header(Semaphore->Header, SemaphoreObject, Count);
    Semaphore->Limit = Limit;
}

LONG KeReleaseSemaphore(PRKSEMAPHORE Semaphore, KPRIORITY, LONG Adjustment, BOOLEAN)
{
    std::lock_guard guard(dispatcher_lock());
    LONG previous = Semaphore->Header.SignalState;
    // Subtracting from the limit avoids overflow in the sum. With limit 5 and count 4, an
    // adjustment of 2 stops the machine because 4 > 3.
    if (Adjustment <= 0 || previous > Semaphore->Limit - Adjustment)
        KeBugCheckEx(bug_semaphore_limit, reinterpret_cast<ULONG_PTR>(Semaphore), 0, 0, 0);
    Semaphore->Header.SignalState = previous + Adjustment;
    wake_waiters(Semaphore->Header);
    return previous;
}

LONG KeReadStateSemaphore(PRKSEMAPHORE Semaphore)
{
    std::lock_guard guard(dispatcher_lock());
    return Semaphore->Header.SignalState;
}

// The object pointer is used directly as its dispatcher header, so the header must come first in
// the object.
NTSTATUS KeWaitForSingleObject(PVOID Object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER Timeout)
{
    auto *header = static_cast<DISPATCHER_HEADER *>(Object);
    return wait(1, &header, WaitAny, Timeout);
}

NTSTATUS KeWaitForMultipleObjects(ULONG Count, PVOID Object[], WAIT_TYPE WaitType, KWAIT_REASON, KPROCESSOR_MODE,
                                  BOOLEAN, PLARGE_INTEGER Timeout, PKWAIT_BLOCK)
{
    return wait(Count, reinterpret_cast<DISPATCHER_HEADER **>(Object), WaitType, Timeout);
}
