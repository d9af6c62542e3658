/*
 * Runs system threads on host threads and tells running code which thread it is. Creation builds a
 * thread object and passes it to the registry, whose host thread takes on that identity, runs the
 * routine, stores the exit status, signals the end and drops its reference. The registry's lock
 * guards its list of carriers, and finished ones are joined at the next start or when the registry
 * goes away.
 */
#include "nt/Kernel.h"
#include "nt/ke/Dispatcher.h"
#include "nt/mm/Pool.h"
#include "nt/ob/Object.h"
#include "nt/ps/Thread.h"

#include <new>
#include <system_error>

namespace nt::ps {
namespace {

constexpr ULONG thread_tag = mm::pool_tag("Thre");
constexpr KPRIORITY default_priority = 8;

// Null until become sets it or PsGetCurrentThread first needs it on this host thread.
thread_local PETHREAD current_thread = nullptr;

// PsTerminateSystemThread unwinds to the thread's first frame with this.
struct ThreadExit {
    NTSTATUS status;
};

void initialize_thread(_ETHREAD &thread, bool system)
{
    ke::initialize_header(thread.Tcb.Header, ThreadObject, 0);
    thread.Tcb.Priority = default_priority;
    thread.system_thread = system;
}

// Runs the destructor alone, because the record was constructed in place inside storage obtained
// from ob::create.
void delete_thread(void *body)
{
    static_cast<_ETHREAD *>(body)->~_ETHREAD();
}

// Threads the kernel did not start get a thread record of their own, outside the object manager.
struct ForeignThread {
    _ETHREAD thread;
    ForeignThread() { initialize_thread(thread, false); }
};

} // namespace

void become(PETHREAD thread)
{
    current_thread = thread;
}

ThreadRegistry::~ThreadRegistry()
{
    join_all();
}

NTSTATUS ThreadRegistry::start(PETHREAD thread, PKSTART_ROUTINE routine, PVOID context)
{
    std::lock_guard guard(lock_);
    reap_finished_locked();
    auto carrier = std::make_unique<Carrier>();
    // The carrier lives on the heap, so this address stays good after the owning pointer moves
    // into the list.
    Carrier *raw = carrier.get();
    try {
        carrier->thread = std::thread([thread, routine, context, raw] {
            become(thread);
            NTSTATUS status = STATUS_SUCCESS;
            try {
                routine(context);
            } catch (const ThreadExit &exit) {
                status = exit.status;
            }
            // The status is stored before the signal, so a waiter that wakes up finds it there.
            thread->ExitStatus = status;
            ke::signal_thread_end(&thread->Tcb);
            ob::dereference(thread); // the reference the running thread held on itself
            raw->finished = true;
        });
    } catch (const std::system_error &) {
        // No host thread exists in this case, so the caller has to drop the reference meant for
        // it.
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    carriers_.push_back(std::move(carrier));
    return STATUS_SUCCESS;
}

void ThreadRegistry::reap_finished_locked()
{
    for (auto it = carriers_.begin(); it != carriers_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = carriers_.erase(it);
        } else {
            ++it;
        }
    }
}

void ThreadRegistry::join_all()
{
    for (;;) {
        std::unique_ptr<Carrier> next;
        {
            std::lock_guard guard(lock_);
            if (carriers_.empty())
                return;
            next = std::move(carriers_.front());
            carriers_.pop_front();
        }
        // Joined without the lock, so a thread that is still running can start another one, which
        // a later turn of the loop picks up.
        next->thread.join();
    }
}

std::size_t ThreadRegistry::running()
{
    std::lock_guard guard(lock_);
    std::size_t count = 0;
    for (auto &carrier : carriers_)
        count += carrier->finished ? 0 : 1;
    return count;
}

} // namespace nt::ps

namespace nt::ob {
_OBJECT_TYPE thread_type{"Thread", nullptr, nt::ps::delete_thread};
}

static POBJECT_TYPE thread_type_pointer = &nt::ob::thread_type;
POBJECT_TYPE *PsThreadType = &thread_type_pointer;

NTSTATUS PsCreateSystemThread(PHANDLE ThreadHandle, ULONG DesiredAccess, POBJECT_ATTRIBUTES, HANDLE,
                              PCLIENT_ID ClientId, PKSTART_ROUTINE StartRoutine, PVOID StartContext)
{
    void *body = nt::ob::create(&nt::ob::thread_type, sizeof(_ETHREAD), nt::ps::thread_tag);
    if (!body)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto *thread = new (body) _ETHREAD;
    nt::ps::initialize_thread(*thread, true);
    nt::ob::ObjectRef object = nt::ob::ObjectRef::adopt(body);

    nt::Kernel &kernel = nt::Kernel::current();
    // Taken before the start, because the new thread may end and drop this reference before start
    // returns.
    nt::ob::reference(body); // held by the running thread until it ends
    NTSTATUS status = kernel.threads().start(thread, StartRoutine, StartContext);
    if (!NT_SUCCESS(status)) {
        nt::ob::dereference(body);
        return status;
    }
    if (ClientId) {
        ClientId->UniqueProcess = nullptr;
        // The address of the thread object serves as its identifier.
        ClientId->UniqueThread = thread;
    }
    *ThreadHandle = kernel.handles().insert(std::move(object), DesiredAccess);
    return STATUS_SUCCESS;
}

NTSTATUS PsTerminateSystemThread(NTSTATUS ExitStatus)
{
    // Unwinding runs the destructors on the thread's stack, and the handler in
    // ThreadRegistry::start turns the value into the exit status. The caller must therefore be a
    // thread started there.
    throw nt::ps::ThreadExit{ExitStatus};
}

PETHREAD PsGetCurrentThread()
{
    if (!nt::ps::current_thread) {
        // This record lives exactly as long as the host thread and has no reference count.
        thread_local nt::ps::ForeignThread own;
        nt::ps::current_thread = &own.thread;
    }
    return nt::ps::current_thread;
}

PKTHREAD KeGetCurrentThread()
{
    return &PsGetCurrentThread()->Tcb;
}

KPRIORITY KeSetPriorityThread(PKTHREAD Thread, KPRIORITY Priority)
{
    KPRIORITY previous = Thread->Priority;
    Thread->Priority = Priority;
    return previous;
}

KPRIORITY KeQueryPriorityThread(PKTHREAD Thread)
{
    return Thread->Priority;
}
