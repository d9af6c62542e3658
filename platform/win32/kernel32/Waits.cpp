// WaitForSingleObject and WaitForMultipleObjects: the calling thread blocks until the objects
// are signalled for it, or the time of the process's clock runs out.
#include "win32/Clock.h"
#include "win32/kernel32/WaitDispatcher.h"

#include <windows.h>

using namespace win32;

namespace {

// A test clock moves by hand and cannot tell this wait it did, so a timed wait under it looks at
// the clock again this often.
constexpr DWORD test_clock_look_again = 5;

DWORD fail_wait(DWORD error)
{
    SetLastError(error);
    return WAIT_FAILED;
}

DWORD wait_for_objects(DWORD count, const HANDLE *handles, bool all, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr)
        return fail_wait(ERROR_INVALID_PARAMETER);
    auto objects = waitables_of(count, handles);
    if (!objects)
        return fail_wait(objects.error());
    Clock &clock = win32::clock();
    DWORD start = clock.now();
    DWORD thread = GetCurrentThreadId();
    auto lock = lock_dispatcher();
    for (;;) {
        if (auto satisfied = try_satisfy(*objects, all, thread))
            return wait_result(*satisfied);
        DWORD waited = clock.now() - start;
        if (milliseconds != INFINITE && waited >= milliseconds)
            return WAIT_TIMEOUT;
        DWORD slice = milliseconds == INFINITE ? INFINITE : clock.real_wait(milliseconds - waited);
        if (milliseconds != INFINITE && slice == INFINITE)
            slice = test_clock_look_again;
        wait_for_signal(lock, slice);
    }
}

} // namespace

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return wait_for_objects(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    return wait_for_objects(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}
