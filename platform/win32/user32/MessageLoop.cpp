// A thread's side of its queue: taking, waiting for and dispatching messages.
#include "win32/user32/Delivery.h"
#include "win32/user32/KeyState.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include "win32/Clock.h"
#include "win32/kernel32/WaitDispatcher.h"

#include <windows.h>

#include <optional>
#include <vector>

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

namespace {

// Whether the queue holds what the wait asks for: kinds new since the thread last looked, or
// with MWMO_INPUTAVAILABLE any there at all.
bool queue_wakes(ThreadQueue &queue, DWORD mask, DWORD flags)
{
    DWORD status = queue.status(mask);
    DWORD kinds = (flags & MWMO_INPUTAVAILABLE) ? HIWORD(status) : LOWORD(status);
    return (kinds & mask) != 0;
}

// The handles' part of the wait, tried once: any one of them, or with MWMO_WAITALL all of them
// together and only once the queue has something too.
std::optional<DWORD> try_handles(const std::vector<std::shared_ptr<win32::Waitable>> &objects, bool all,
                                 bool queue_ready)
{
    if (objects.empty() || (all && !queue_ready))
        return std::nullopt;
    auto lock = win32::lock_dispatcher();
    auto satisfied = win32::try_satisfy(objects, all, GetCurrentThreadId());
    return satisfied ? std::optional<DWORD>(win32::wait_result(*satisfied)) : std::nullopt;
}

} // namespace

// Ends on the first of: a handle signalled (WAIT_OBJECT_0 + its index, WAIT_ABANDONED_0 + it
// for an abandoned mutex), the queue holding what dwWakeMask names (WAIT_OBJECT_0 + nCount), or
// the time. Messages sent meanwhile are left for the caller's loop, as Windows leaves them.
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE *pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                         DWORD dwFlags)
{
    if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount != 0 && pHandles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto objects = win32::waitables_of(nCount, pHandles);
    if (!objects) {
        SetLastError(objects.error());
        return WAIT_FAILED;
    }
    bool all = dwFlags & MWMO_WAITALL;
    auto queue = ThreadQueue::current();
    // A handle signalled while the thread waits on its queue wakes the queue's wait.
    win32::WakeOnSignal wake_queue([queue] { queue->wake(); });
    win32::Clock &clock = win32::clock();
    DWORD start = clock.now();
    for (;;) {
        bool queue_ready = queue_wakes(*queue, dwWakeMask, dwFlags);
        if (auto taken = try_handles(*objects, all, queue_ready))
            return *taken;
        if (queue_ready && (!all || objects->empty()))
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
