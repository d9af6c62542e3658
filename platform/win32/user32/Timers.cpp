// SetTimer and KillTimer. A timer is a mark in its thread's queue: WM_TIMER is made when the
// thread looks at its queue and the timer is due, so a timer fires in whatever loop the thread
// runs, a modal one too, and never while it is busy.
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>

using namespace win32::ui;

namespace {

// A timer's window must be one of the calling thread's.
bool timer_window_ok(HWND window)
{
    if (window == nullptr)
        return true;
    auto guard = lock_model();
    auto found = window_or_fail(window);
    if (!found)
        return false;
    if (found->thread_id != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

} // namespace

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (!timer_window_ok(hWnd))
        return 0;
    DWORD interval = std::clamp<DWORD>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    UINT_PTR id = ThreadQueue::current()->set_timer(hWnd, nIDEvent, interval, lpTimerFunc);
    // A window's timer is named by the id it was given; the answer only has to be non-zero.
    return hWnd && id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    if (!timer_window_ok(hWnd))
        return FALSE;
    if (!ThreadQueue::current()->kill_timer(hWnd, uIDEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
