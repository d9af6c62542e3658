// A thread's side of its queue: taking, waiting for and dispatching messages.
#include "win32/user32/Delivery.h"
#include "win32/user32/KeyState.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include "win32/Clock.h"

#include <windows.h>

using namespace win32::ui;

namespace {

thread_local DWORD last_message_time = 0;

// A filter naming a window must name a window of this process; -1 takes thread messages only.
bool valid_filter_window(HWND window)
{
    if (window == nullptr || window == reinterpret_cast<HWND>(-1))
        return true;
    auto guard = lock_model();
    return window_or_fail(window) != nullptr;
}

bool take_into(ThreadQueue &queue, LPMSG message, const MessageFilter &filter, bool remove)
{
    queue.serve_sent();
    auto taken = queue.take(filter, remove);
    if (!taken)
        return false;
    *message = *taken;
    last_message_time = taken->time;
    if (remove)
        follow_taken_key(*taken);
    return true;
}

} // namespace

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_NOACCESS);
        return -1;
    }
    if (!valid_filter_window(hWnd))
        return -1;
    auto queue = ThreadQueue::current();
    MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
    while (!take_into(*queue, lpMsg, filter, true))
        queue->wait(INFINITE);
    return lpMsg->message != WM_QUIT;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!valid_filter_window(hWnd))
        return FALSE;
    MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
    return take_into(*ThreadQueue::current(), lpMsg, filter, wRemoveMsg & PM_REMOVE);
}

void WINAPI PostQuitMessage(int nExitCode)
{
    ThreadQueue::current()->post_quit(nExitCode);
}

DWORD WINAPI GetMessageTime()
{
    return last_message_time;
}

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (lpMsg->hwnd == nullptr)
        return 0;
    WNDPROC procedure = nullptr;
    {
        auto guard = lock_model();
        auto window = window_or_fail(lpMsg->hwnd);
        if (!window)
            return 0;
        if (window->thread_id != GetCurrentThreadId()) {
            SetLastError(ERROR_MESSAGE_SYNC_ONLY);
            return 0;
        }
        procedure = window->procedure;
    }
    return CallWindowProcA(procedure, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// Returns when something came into the queue since the thread last looked, or a timer or a
// paint is due; messages sent meanwhile are answered.
BOOL WINAPI WaitMessage()
{
    auto queue = ThreadQueue::current();
    for (;;) {
        queue->serve_sent();
        if (LOWORD(queue->status(QS_ALLINPUT)) != 0)
            return TRUE;
        queue->wait(INFINITE);
    }
}

DWORD WINAPI GetQueueStatus(UINT flags)
{
    return ThreadQueue::current()->status(flags);
}

// The layer has no waitable kernel objects yet, so only the queue can end the wait: a call
// naming handles fails as one naming handles that are not there.
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE *, DWORD dwMilliseconds, DWORD dwWakeMask,
                                         DWORD dwFlags)
{
    if (nCount != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    auto queue = ThreadQueue::current();
    win32::Clock &clock = win32::clock();
    DWORD start = clock.now();
    for (;;) {
        DWORD status = queue->status(dwWakeMask);
        DWORD kinds = (dwFlags & MWMO_INPUTAVAILABLE) ? HIWORD(status) : LOWORD(status);
        if (kinds & dwWakeMask)
            return WAIT_OBJECT_0 + nCount;
        DWORD waited = clock.now() - start;
        if (dwMilliseconds != INFINITE && waited >= dwMilliseconds)
            return WAIT_TIMEOUT;
        queue->wait(dwMilliseconds == INFINITE ? INFINITE : dwMilliseconds - waited);
    }
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask)
{
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}
