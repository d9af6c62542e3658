// Posting and sending: to a window of this process through the model, to a window of another
// process through the window station.
#include "win32/user32/Broadcast.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

using namespace win32::ui;

namespace {

// Sets the last error itself, so a caller that gets null can simply return failure.
StationLink *link_or_fail()
{
    StationLink *link = station_link();
    if (!link)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return link;
}

BOOL succeeded(DWORD error)
{
    if (error == ERROR_SUCCESS)
        return TRUE;
    SetLastError(error);
    return FALSE;
}

// Reports failure by its return value, leaving the caller to set the last error, and hands the
// window's answer back through result.
DWORD send_anywhere(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout, LRESULT &result)
{
    if (!is_foreign(hWnd))
        return send_to_window(hWnd, Msg, wParam, lParam, flags, timeout, result);
    StationLink *link = link_or_fail();
    return link ? link->send_remote(hWnd, Msg, wParam, lParam, flags, timeout, result) : ERROR_INVALID_WINDOW_HANDLE;
}

} // namespace

// A null window posts to the calling thread, as PostThreadMessageA does.
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == nullptr)
        return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
    if (is_foreign(hWnd)) {
        StationLink *link = link_or_fail();
        // Without a link the && stops before succeeded, and the error set by link_or_fail stands.
        return link && succeeded(link->post_remote(hWnd, Msg, wParam, lParam));
    }
    return succeeded(post_to_window(hWnd, Msg, wParam, lParam, QS_POSTMESSAGE));
}

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Another thread's queue is only looked up, and a null one fails the call.
    auto queue = idThread == GetCurrentThreadId() ? ThreadQueue::current() : ThreadQueue::of_thread(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // hwnd stays null, so DispatchMessageA drops such a message unless it is a WM_TIMER with a
    // callback; the thread's own loop has to pick it out.
    MSG posted{};
    posted.message = Msg;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = GetTickCount();
    queue->post(posted, QS_POSTMESSAGE);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A failed send returns this 0, which a window may also answer; only the last error tells them
    // apart.
    LRESULT result = 0;
    DWORD error = send_anywhere(hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, result);
    if (error != ERROR_SUCCESS)
        SetLastError(error);
    return result;
}

LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   DWORD_PTR *lpdwResult)
{
    if (hWnd == HWND_BROADCAST)
        return broadcast_message(Msg, wParam, lParam, lpdwResult);
    LRESULT result = 0;
    DWORD error = send_anywhere(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, result);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    // The window's answer goes out here and the return value tells only success, so an answer of 0
    // is not taken for a failure. After a failed send *lpdwResult is left as it was.
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return TRUE;
}

// The call returns at once; a window of this thread has its procedure called first.
BOOL WINAPI SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // No answer is wanted, so for a window of another process a post is enough.
    if (is_foreign(hWnd)) {
        StationLink *link = link_or_fail();
        return link && succeeded(link->post_remote(hWnd, Msg, wParam, lParam));
    }
    return succeeded(notify_window(hWnd, Msg, wParam, lParam));
}

// The sender goes on with this answer while the window's procedure keeps running.
BOOL WINAPI ReplyMessage(LRESULT lResult)
{
    SentMessage *message = message_being_answered();
    // Refused when no message is being answered, when it came as a notification, whose sender
    // waits for no answer, or when a reply was already given: the first answer stands.
    if (!message || message->notify || message->replied.load(std::memory_order_acquire))
        return FALSE;
    answer(*message, lResult);
    return TRUE;
}

BOOL WINAPI InSendMessage()
{
    SentMessage *message = message_being_answered();
    // An entry with task set does not count as a sent message, here and in InSendMessageEx.
    return message && !message->task;
}

DWORD WINAPI InSendMessageEx(LPVOID)
{
    SentMessage *message = message_being_answered();
    if (!message || message->task)
        return ISMEX_NOSEND;
    DWORD state = message->notify ? ISMEX_NOTIFY : ISMEX_SEND;
    // The flag is added to the kind, not put in its place: a sender still waiting shows as
    // ISMEX_SEND alone, one already answered as ISMEX_SEND | ISMEX_REPLIED.
    if (message->replied.load(std::memory_order_acquire))
        state |= ISMEX_REPLIED;
    return state;
}
