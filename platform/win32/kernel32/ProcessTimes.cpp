/*
 * Reports when the process started and how much processor time it or the calling thread has used,
 * as FILETIME values. The start is read once from the wall clock while statics are built; usage
 * comes from getrusage at each call. Both query functions accept just the matching pseudo-handle,
 * write the creation and exit times, then leave the kernel and user times to fill_usage.
 */
#include "win32/kernel32/FileTime.h"

#include <windows.h>

#include <sys/resource.h>

#include <ctime>

using namespace win32;

namespace {

// The pseudo-handles Windows gives for the calling process and thread.
const HANDLE current_process = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE current_thread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

std::uint64_t wall_clock_ticks()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // CLOCK_REALTIME counts from 1970, so the offset between the two epochs is added in ticks.
    return ticks_of(now) + unix_epoch_seconds * ticks_per_second;
}

// Taken when the program's statics are built, which is when the process starts running its code.
const std::uint64_t process_start_ticks = wall_clock_ticks();

std::uint64_t usage_ticks(const timeval &duration)
{
    // A tick is 100 nanoseconds, so a microsecond is ten of them: a tv_usec of 250000 adds 2500000
    // ticks to the whole seconds.
    return static_cast<std::uint64_t>(duration.tv_sec) * ticks_per_second +
           static_cast<std::uint64_t>(duration.tv_usec) * 10;
}

BOOL fill_usage(int who, LPFILETIME kernel, LPFILETIME user)
{
    rusage usage{};
    if (getrusage(who, &usage) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *kernel = to_filetime(usage_ticks(usage.ru_stime));
    *user = to_filetime(usage_ticks(usage.ru_utime));
    return TRUE;
}

} // namespace

HANDLE WINAPI GetCurrentProcess()
{
    return current_process;
}

HANDLE WINAPI GetCurrentThread()
{
    return current_thread;
}

BOOL WINAPI GetProcessTimes(HANDLE hProcess, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                            LPFILETIME lpKernelTime, LPFILETIME lpUserTime)
{
    if (hProcess != current_process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpCreationTime = to_filetime(process_start_ticks);
    *lpExitTime = to_filetime(0);
    return fill_usage(RUSAGE_SELF, lpKernelTime, lpUserTime);
}

BOOL WINAPI GetThreadTimes(HANDLE hThread, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                           LPFILETIME lpKernelTime, LPFILETIME lpUserTime)
{
    if (hThread != current_thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpCreationTime = to_filetime(process_start_ticks);
    *lpExitTime = to_filetime(0);
    // RUSAGE_THREAD measures the thread that makes the call, which is why no other thread's handle
    // can be answered here.
    return fill_usage(RUSAGE_THREAD, lpKernelTime, lpUserTime);
}
