// The message queue of one thread: what was posted to it, what other threads sent to its
// windows and wait for, its timers and its quit request. A thread gets its queue on its first
// call that needs one; the queue answers every message still waiting for it when the thread ends,
// so no sender waits on a thread that is gone. The model's lock and a queue's lock are never
// held together.
#pragma once

#include "win32/user32/Backing.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace win32::ui {

class ThreadQueue;

// A message sent from another thread (or the station), answered by the window's thread.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Work of the model's own to run on the window's thread in place of a window procedure.
    std::function<LRESULT()> task;
    bool notify = false; // nobody waits for the answer
    std::shared_ptr<ThreadQueue> sender;
    std::atomic<bool> replied{false};
    LRESULT result = 0; // written before replied is set
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    DWORD interval = 0;
    DWORD due = 0;
    TIMERPROC procedure = nullptr;
};

// Which messages GetMessageA and PeekMessageA take.
struct MessageFilter {
    HWND window = nullptr;
    UINT first = 0;
    UINT last = 0;

    bool takes(const MSG &message) const;
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD thread_id);
    ~ThreadQueue();

    // The calling thread's queue, made on first use.
    static std::shared_ptr<ThreadQueue> current();
    // The queue of a thread that has one, else null.
    static std::shared_ptr<ThreadQueue> of_thread(DWORD thread_id);
    static void wake_all();

    DWORD thread_id() const { return thread_id_; }

    void post(const MSG &message, DWORD kind);
    // Ahead of everything posted: what TranslateMessage makes of a key is the next message.
    void post_first(const MSG &message, DWORD kind);
    void post_quit(int exit_code);
    void send(std::shared_ptr<SentMessage> message);
    // Answers the messages sent to this thread so far; true when it answered any.
    bool serve_sent();
    // The next posted or generated message the filter takes, removed when `remove`.
    std::optional<MSG> take(const MessageFilter &filter, bool remove);
    // Waits for anything new since the last take, at most `milliseconds` of the clock; never
    // longer than the next timer is due.
    void wait(DWORD milliseconds);
    void wake();
    // Waits at most `real_milliseconds` until the thread waits for its next message with
    // nothing to take: all that was handed to it so far has been handled. True when it does.
    bool wait_until_idle(DWORD real_milliseconds);
    // A sender's wait: only a message sent to this thread or the answer it waits for (which
    // wakes it) ends it early; `milliseconds` are real ones.
    void wait_for_answer(DWORD milliseconds);

    UINT_PTR set_timer(HWND window, UINT_PTR id, DWORD interval, TIMERPROC procedure);
    bool kill_timer(HWND window, UINT_PTR id);
    // A destroyed window's timers and the messages still posted to it go with it.
    void forget_window(HWND window);

    // GetQueueStatus: the kinds in the queue in the high word, those new since the last look
    // in the low word.
    DWORD status(UINT flags);

    // The thread's keyboard focus and active window. Only the thread itself touches them.
    HWND focus = nullptr;
    HWND active = nullptr;

private:
    std::optional<MSG> take_posted(const MessageFilter &filter, bool remove);
    std::optional<MSG> take_timer(const MessageFilter &filter, bool remove);
    DWORD kinds_present() const;
    std::optional<DWORD> until_next_timer() const;
    void mark(DWORD kind);

    const DWORD thread_id_;
    std::unique_ptr<EventWait> event_wait_;
    DWORD last_backing_run_ = 0;

    mutable std::mutex lock_;
    struct Posted {
        MSG message;
        DWORD kind;
    };
    std::deque<Posted> posted_;                    // guarded by lock_
    std::deque<std::shared_ptr<SentMessage>> sent_; // guarded by lock_
    std::vector<Timer> timers_;                     // guarded by lock_
    UINT_PTR next_thread_timer_ = 1;                // guarded by lock_
    bool quit_ = false;                             // guarded by lock_
    int quit_code_ = 0;                             // guarded by lock_
    DWORD new_kinds_ = 0;                           // guarded by lock_
    bool idle_ = false;                             // guarded by lock_
    std::condition_variable idle_changed_;
};

// The message the calling thread is answering for another thread, if any.
SentMessage *message_being_answered();
void answer(SentMessage &message, LRESULT result);

} // namespace win32::ui
