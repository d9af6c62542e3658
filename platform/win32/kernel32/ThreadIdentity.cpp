// The numbers that name the process and its threads: Linux's own, which the window station
// and the window handles rely on being unique on the machine.
#include <windows.h>

#include <atomic>

#include <pthread.h>
#include <unistd.h>

namespace {

// The window model asks for both on nearly every call (IsWindow compares a handle's process
// with this one); the system calls they cost each time led the dialog benchmark's profile, so
// the process asks once and each thread once.
std::atomic<DWORD> cached_process_id = 0;
thread_local DWORD cached_thread_id = 0;

// A forked child is another process whose only thread is a new one.
void forget_ids_in_child()
{
    cached_process_id.store(0, std::memory_order_relaxed);
    cached_thread_id = 0;
}

[[maybe_unused]] const bool fork_handler_installed = (pthread_atfork(nullptr, nullptr, forget_ids_in_child), true);

} // namespace

DWORD WINAPI GetCurrentProcessId()
{
    DWORD known = cached_process_id.load(std::memory_order_relaxed);
    if (known == 0) {
        known = static_cast<DWORD>(getpid());
        cached_process_id.store(known, std::memory_order_relaxed);
    }
    return known;
}

DWORD WINAPI GetCurrentThreadId()
{
    if (cached_thread_id == 0)
        cached_thread_id = static_cast<DWORD>(gettid());
    return cached_thread_id;
}
