#pragma once

#include <ntddk.h>

#include <atomic>
#include <condition_variable>

// A thread as the dispatcher sees it: waitable (signalled when it ends), with the condition it
// sleeps on while it waits, the mark a waker leaves for it while it spins, and whether its last
// wait was short enough to be worth a spin the next time. System threads are objects; other
// threads that call into the kernel (a test's own thread, a request thread of the kernel host)
// get one of their own on first use.
struct _KTHREAD {
    DISPATCHER_HEADER Header;
    KPRIORITY Priority;
    std::condition_variable wake;
    std::atomic<bool> woken{false};
    bool spins = false;
};

struct _ETHREAD {
    _KTHREAD Tcb;
    NTSTATUS ExitStatus;
    bool system_thread;
};

namespace nt::ps {

// Makes the calling thread the given system thread for the rest of its life.
void become(PETHREAD thread);

} // namespace nt::ps
