// The numbers that name the process and its threads: Linux's own, which the window station
// and the window handles rely on being unique on the machine.
#include <windows.h>

#include <pthread.h>
#include <unistd.h>

namespace {

// The window model asks for the calling thread's id on nearly every call; the system call it
// costs each time showed at the top of the dialog benchmark's profile, so each thread asks once.
thread_local DWORD cached_thread_id = 0;

// A forked child's only thread is a new one with the forking thread's cache.
void forget_thread_id_in_child()
{
    cached_thread_id = 0;
}

[[maybe_unused]] const bool fork_handler_installed =
    (pthread_atfork(nullptr, nullptr, forget_thread_id_in_child), true);

} // namespace

DWORD WINAPI GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

DWORD WINAPI GetCurrentThreadId()
{
    if (cached_thread_id == 0)
        cached_thread_id = static_cast<DWORD>(gettid());
    return cached_thread_id;
}
