// The numbers that name the process and its threads: Linux's own, which the window station
// and the window handles rely on being unique on the machine.
#include <windows.h>

#include <unistd.h>

DWORD WINAPI GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

DWORD WINAPI GetCurrentThreadId()
{
    return static_cast<DWORD>(gettid());
}
