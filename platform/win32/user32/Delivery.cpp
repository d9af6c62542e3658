/*
 * Carries messages and pieces of work to the thread that owns a window. Each path first takes a
 * snapshot of the window's thread and procedure under the model lock, then acts with the lock
 * released, since a window procedure may call back into the model. Sends, notifications and work
 * run directly on the owning thread and otherwise go into its queue as a SentMessage; posts are
 * queued in either case. A sender that needs an answer then waits on its own queue until the
 * message is marked replied or its time runs out.
 */
#include "win32/user32/Delivery.h"

#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowModel.h"

#include <chrono>

namespace win32::ui {
namespace {

// The shared pointer keeps the Window object alive while its procedure is being called, even if
// the window leaves the model meanwhile.
struct Target {
    std::shared_ptr<Window> window;
    DWORD thread_id = 0;
    WNDPROC procedure = nullptr;
};

// A window whose thread id is 0 has no thread to deliver to and is treated like an unknown handle:
// the result is empty.
Target target_of(HWND handle)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(handle);
    if (!window || window->thread_id == 0)
        return {};
    return {window, window->thread_id, window->procedure};
}

// The sender waits for its answer and, unless told not to, answers what others send it meanwhile.
DWORD wait_for_answer(ThreadQueue &own, SentMessage &sent, UINT flags, DWORD timeout)
{
    using steady = std::chrono::steady_clock;
    auto deadline = steady::now() + std::chrono::milliseconds(timeout);
    // The acquire load comes before the result is read, so an answer stored ahead of the flag's
    // release is visible here.
    while (!sent.replied.load(std::memory_order_acquire)) {
        // After serving a message the flag is checked again before any sleep, as the answer may
        // have come in the meantime.
        if (!(flags & SMTO_BLOCK) && own.serve_sent())
            continue;
        DWORD wait = INFINITE;
        if (timeout != INFINITE) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
            // The wait is measured against one fixed deadline, so messages served along the way do
            // not extend it. With a timeout of 100 ms and 70 spent serving, at most 30 are left to
            // sleep.
            if (left <= 0)
                return ERROR_TIMEOUT;
            wait = static_cast<DWORD>(left);
        }
        own.wait_for_answer(wait);
    }
    return ERROR_SUCCESS;
}

// The message is shared with the receiving queue, so it outlives a sender that gives up on a
// timeout. The result is written on success alone.
DWORD send_across(DWORD thread_id, std::shared_ptr<SentMessage> sent, UINT flags, DWORD timeout, LRESULT &result)
{
    auto own = ThreadQueue::current();
    // Must be set before the message is queued, because the other thread may take it at once.
    sent->sender = own;
    {
        // Held only while queuing: a thread that ends answers what it still holds.
        auto queue = ThreadQueue::of_thread(thread_id);
        if (!queue) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return ERROR_INVALID_WINDOW_HANDLE;
        }
        queue->send(sent);
    }
    DWORD error = wait_for_answer(*own, *sent, flags, timeout);
    if (error == ERROR_SUCCESS)
        result = sent->result;
    return error;
}

} // namespace

bool owned_by_this_thread(HWND window)
{
    return target_of(window).thread_id == GetCurrentThreadId();
}

DWORD send_to_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout,
                     LRESULT &result)
{
    Target target = target_of(window);
    if (!target.window)
        return ERROR_INVALID_WINDOW_HANDLE;
    // On the owning thread the call is direct, so flags and timeout have no effect.
    if (target.thread_id == GetCurrentThreadId()) {
        result = CallWindowProcA(target.procedure, window, message, wParam, lParam);
        return ERROR_SUCCESS;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    return send_across(target.thread_id, std::move(sent), flags, timeout, result);
}

LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    send_to_window(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, result);
    return result;
}

// Never waits for another thread, but on the window's own thread the procedure has already run
// when this returns. Its answer is dropped either way.
DWORD notify_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Target target = target_of(window);
    if (!target.window)
        return ERROR_INVALID_WINDOW_HANDLE;
    if (target.thread_id == GetCurrentThreadId()) {
        CallWindowProcA(target.procedure, window, message, wParam, lParam);
        return ERROR_SUCCESS;
    }
    auto queue = ThreadQueue::of_thread(target.thread_id);
    if (!queue)
        return ERROR_INVALID_WINDOW_HANDLE;
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->notify = true;
    queue->send(std::move(sent));
    return ERROR_SUCCESS;
}

// Goes through the queue even on the window's own thread, so the procedure does not run inside
// this call.
DWORD post_to_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD kind)
{
    Target target = target_of(window);
    if (!target.window)
        return ERROR_INVALID_WINDOW_HANDLE;
    auto queue = ThreadQueue::of_thread(target.thread_id);
    if (!queue)
        return ERROR_INVALID_WINDOW_HANDLE;
    MSG posted{};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = GetTickCount();
    queue->post(posted, kind);
    return ERROR_SUCCESS;
}

LRESULT on_window_thread(HWND window, const std::function<LRESULT()> &work)
{
    Target target = target_of(window);
    if (!target.window)
        return 0;
    if (target.thread_id == GetCurrentThreadId())
        return work();
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    // The work is copied into the message, but what it captures by reference must stay valid until
    // it has run; the endless wait below holds the caller's frame for that long.
    sent->task = work;
    LRESULT result = 0;
    send_across(target.thread_id, std::move(sent), SMTO_NORMAL, INFINITE, result);
    return result;
}

} // namespace win32::ui
