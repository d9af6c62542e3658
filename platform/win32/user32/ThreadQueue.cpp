#include "win32/user32/ThreadQueue.h"

#include "win32/Clock.h"
#include "win32/user32/Painting.h"
#include "win32/user32/WindowModel.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace win32::ui {
namespace {

// However long the queue stays full, the backing gets to run this often, so that input and
// painting do not starve under a flood of posts.
constexpr DWORD backing_run_interval = 10;

struct QueueDirectory {
    std::mutex lock;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> by_thread;
};

QueueDirectory &directory()
{
    static QueueDirectory queues;
    return queues;
}

// The windows a thread leaves behind go when it ends, on that thread, as Windows destroys them.
void destroy_windows_left()
{
    for (;;) {
        HWND left = nullptr;
        {
            auto guard = lock_model();
            auto &model = WindowModel::instance();
            for (auto &window : model.windows_of_thread(GetCurrentThreadId())) {
                auto parent = model.find(window->parent);
                if (window->life == Life::alive && (!parent || parent->thread_id != window->thread_id)) {
                    left = window->handle;
                    break;
                }
            }
        }
        if (!left || !DestroyWindow(left))
            return;
    }
}

struct OwnQueue {
    std::shared_ptr<ThreadQueue> queue;
    ~OwnQueue()
    {
        if (queue)
            destroy_windows_left();
    }
};

thread_local OwnQueue own;
thread_local SentMessage *answering = nullptr;

// A test clock ends no wait by itself: each advance wakes every queue to look at its timers.
[[maybe_unused]] const bool listening = (win32::set_advance_listener(&ThreadQueue::wake_all), true);

} // namespace

bool MessageFilter::takes(const MSG &message) const
{
    if (window == reinterpret_cast<HWND>(-1) && message.hwnd != nullptr)
        return false;
    if (window != nullptr && window != reinterpret_cast<HWND>(-1) && message.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

ThreadQueue::ThreadQueue(DWORD thread_id) : thread_id_(thread_id), event_wait_(backing().event_wait_for_this_thread())
{
}

ThreadQueue::~ThreadQueue()
{
    for (auto &message : sent_)
        answer(*message, 0);
}

std::shared_ptr<ThreadQueue> ThreadQueue::current()
{
    if (own.queue)
        return own.queue;
    own.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    QueueDirectory &queues = directory();
    std::lock_guard guard(queues.lock);
    queues.by_thread[own.queue->thread_id()] = own.queue;
    return own.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::of_thread(DWORD thread_id)
{
    QueueDirectory &queues = directory();
    std::lock_guard guard(queues.lock);
    auto found = queues.by_thread.find(thread_id);
    if (found == queues.by_thread.end())
        return nullptr;
    auto queue = found->second.lock();
    if (!queue)
        queues.by_thread.erase(found);
    return queue;
}

void ThreadQueue::wake_all()
{
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        QueueDirectory &queues = directory();
        std::lock_guard guard(queues.lock);
        for (auto &[thread, queue] : queues.by_thread)
            if (auto alive = queue.lock())
                all.push_back(std::move(alive));
    }
    for (auto &queue : all)
        queue->wake();
}

void ThreadQueue::mark(DWORD kind)
{
    new_kinds_ |= kind;
}

void ThreadQueue::post(const MSG &message, DWORD kind)
{
    {
        std::lock_guard guard(lock_);
        posted_.push_back({message, kind});
        mark(kind);
    }
    wake();
}

void ThreadQueue::post_first(const MSG &message, DWORD kind)
{
    {
        std::lock_guard guard(lock_);
        posted_.push_front({message, kind});
        mark(kind);
    }
    wake();
}

void ThreadQueue::post_quit(int exit_code)
{
    {
        std::lock_guard guard(lock_);
        quit_ = true;
        quit_code_ = exit_code;
        mark(QS_POSTMESSAGE);
    }
    wake();
}

void ThreadQueue::send(std::shared_ptr<SentMessage> message)
{
    {
        std::lock_guard guard(lock_);
        sent_.push_back(std::move(message));
        mark(QS_SENDMESSAGE);
    }
    wake();
}

bool ThreadQueue::serve_sent()
{
    bool served = false;
    for (;;) {
        std::shared_ptr<SentMessage> message;
        {
            std::lock_guard guard(lock_);
            if (sent_.empty())
                return served;
            message = std::move(sent_.front());
            sent_.pop_front();
        }
        SentMessage *outer = answering;
        answering = message.get();
        LRESULT result = message->task ? message->task()
                                       : SendMessageA(message->window, message->message, message->wParam, message->lParam);
        answering = outer;
        answer(*message, result);
        served = true;
    }
}

std::optional<MSG> ThreadQueue::take_posted(const MessageFilter &filter, bool remove)
{
    std::lock_guard guard(lock_);
    auto found = std::ranges::find_if(posted_, [&](const Posted &posted) { return filter.takes(posted.message); });
    if (found != posted_.end()) {
        MSG message = found->message;
        if (remove)
            posted_.erase(found);
        return message;
    }
    if (!quit_)
        return std::nullopt;
    // WM_QUIT comes once everything posted before it is taken, whatever the filter.
    MSG quit{};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(quit_code_);
    quit.time = win32::clock().now();
    if (remove)
        quit_ = false;
    return quit;
}

std::optional<MSG> ThreadQueue::take_timer(const MessageFilter &filter, bool remove)
{
    std::lock_guard guard(lock_);
    DWORD now = win32::clock().now();
    for (Timer &timer : timers_) {
        if (static_cast<LONG>(now - timer.due) < 0)
            continue;
        MSG message{};
        message.hwnd = timer.window;
        message.message = WM_TIMER;
        message.wParam = timer.id;
        message.lParam = reinterpret_cast<LPARAM>(timer.procedure);
        message.time = now;
        if (!filter.takes(message))
            continue;
        // A timer that came due more than once while nobody looked fires once, as on Windows.
        if (remove)
            timer.due = now + timer.interval;
        return message;
    }
    return std::nullopt;
}

std::optional<MSG> ThreadQueue::take(const MessageFilter &filter, bool remove)
{
    // Real time: the backing's input and painting do not wait for a test clock to move.
    DWORD now = win32::real_clock().now();
    if (now - last_backing_run_ >= backing_run_interval) {
        last_backing_run_ = now;
        event_wait_->run_pending();
    }
    {
        std::lock_guard guard(lock_);
        new_kinds_ = 0;
    }
    if (auto message = take_posted(filter, remove))
        return message;
    if (auto message = paint_message_for(thread_id_, filter))
        return message;
    return take_timer(filter, remove);
}

std::optional<DWORD> ThreadQueue::until_next_timer() const
{
    std::optional<DWORD> soonest;
    DWORD now = win32::clock().now();
    for (const Timer &timer : timers_) {
        LONG left = static_cast<LONG>(timer.due - now);
        DWORD wait = left > 0 ? static_cast<DWORD>(left) : 0;
        if (!soonest || wait < *soonest)
            soonest = wait;
    }
    return soonest;
}

void ThreadQueue::wait(DWORD milliseconds)
{
    DWORD limit = milliseconds;
    {
        std::lock_guard guard(lock_);
        // Only what came since the last look ends the wait: a filter that left older messages
        // in the queue waits for new ones rather than spinning over them.
        if (new_kinds_ != 0 || !sent_.empty())
            return;
        if (auto timer = until_next_timer())
            limit = std::min(limit, *timer);
        if (limit == 0)
            return;
        idle_ = true;
    }
    idle_changed_.notify_all();
    event_wait_->wait_for_events(win32::clock().real_wait(limit));
    std::lock_guard guard(lock_);
    idle_ = false;
}

void ThreadQueue::wait_for_answer(DWORD milliseconds)
{
    {
        std::lock_guard guard(lock_);
        if (!sent_.empty())
            return;
    }
    event_wait_->wait_for_events(milliseconds);
}

// Whatever woke the thread may give it work: it is not idle until it has looked again.
void ThreadQueue::wake()
{
    {
        std::lock_guard guard(lock_);
        idle_ = false;
    }
    event_wait_->wake_up();
}

bool ThreadQueue::wait_until_idle(DWORD real_milliseconds)
{
    std::unique_lock guard(lock_);
    return idle_changed_.wait_for(guard, std::chrono::milliseconds(real_milliseconds), [&] { return idle_; });
}

UINT_PTR ThreadQueue::set_timer(HWND window, UINT_PTR id, DWORD interval, TIMERPROC procedure)
{
    {
        std::lock_guard guard(lock_);
        // A thread timer keeps the id it is given only when that id names one of its timers.
        if (window == nullptr && std::ranges::none_of(timers_, [&](const Timer &t) { return !t.window && t.id == id; }))
            id = next_thread_timer_++;
        DWORD due = win32::clock().now() + interval;
        auto found = std::ranges::find_if(timers_, [&](const Timer &t) { return t.window == window && t.id == id; });
        if (found != timers_.end())
            *found = {window, id, interval, due, procedure};
        else
            timers_.push_back({window, id, interval, due, procedure});
    }
    // A waiting loop takes its timeout from the timers: a new one may be due sooner.
    wake();
    return id;
}

bool ThreadQueue::kill_timer(HWND window, UINT_PTR id)
{
    std::lock_guard guard(lock_);
    return std::erase_if(timers_, [&](const Timer &t) { return t.window == window && t.id == id; }) > 0;
}

void ThreadQueue::forget_window(HWND window)
{
    std::lock_guard guard(lock_);
    std::erase_if(timers_, [&](const Timer &t) { return t.window == window; });
    std::erase_if(posted_, [&](const Posted &p) { return p.message.hwnd == window; });
}

DWORD ThreadQueue::kinds_present() const
{
    DWORD kinds = 0;
    for (const Posted &posted : posted_)
        kinds |= posted.kind;
    if (quit_)
        kinds |= QS_POSTMESSAGE;
    if (!sent_.empty())
        kinds |= QS_SENDMESSAGE;
    if (auto timer = until_next_timer(); timer && *timer == 0)
        kinds |= QS_TIMER;
    return kinds;
}

DWORD ThreadQueue::status(UINT flags)
{
    bool painting = thread_needs_paint(thread_id_);
    std::lock_guard guard(lock_);
    DWORD present = kinds_present() | (painting ? QS_PAINT : 0);
    // A timer or a paint that is due counts as new until it is taken, as Windows wakes for it.
    DWORD fresh = (new_kinds_ | (present & (QS_TIMER | QS_PAINT))) & flags;
    new_kinds_ &= ~flags;
    return ((present & flags) << 16) | fresh;
}

SentMessage *message_being_answered()
{
    return answering;
}

void answer(SentMessage &message, LRESULT result)
{
    if (message.replied.load(std::memory_order_acquire))
        return;
    message.result = result;
    message.replied.store(true, std::memory_order_release);
    if (message.sender)
        message.sender->wake();
}

} // namespace win32::ui
