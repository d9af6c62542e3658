// The numbers that name the process and its threads: Linux's own, which the window station
// and the window handles rely on being unique on the machine.
//
// Every message a window gets asks for them, so they are read from the system once per thread
// (once per process for the process's) and kept; a fork's child has new numbers, so a fork makes
// every kept number stale.
#include <windows.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<unsigned> forks_seen{0};

void count_fork()
{
    forks_seen.fetch_add(1, std::memory_order_relaxed);
}

const int fork_counted = pthread_atfork(nullptr, nullptr, count_fork);

struct KeptNumber {
    unsigned forks = ~0u;
    DWORD value = 0;
};

template <typename Read>
DWORD kept(KeptNumber &number, Read read)
{
    unsigned forks = forks_seen.load(std::memory_order_relaxed);
    if (number.forks != forks)
        number = {forks, static_cast<DWORD>(read())};
    return number.value;
}

} // namespace

DWORD WINAPI GetCurrentProcessId()
{
    static thread_local KeptNumber process;
    return kept(process, [] { return getpid(); });
}

DWORD WINAPI GetCurrentThreadId()
{
    static thread_local KeptNumber thread;
    return kept(thread, [] { return gettid(); });
}
