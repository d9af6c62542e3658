// The numbers Windows gives the calling process and thread: the system's own, so that the
// kernel host, which knows its clients by their process ids, knows them by the same numbers.
#include <windows.h>

#include <unistd.h>

DWORD WINAPI GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

DWORD WINAPI GetCurrentThreadId()
{
    return static_cast<DWORD>(::gettid());
}
