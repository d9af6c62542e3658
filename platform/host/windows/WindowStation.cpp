/*
 * Keeps the session's directory of windows, its registered message names and its mutexes, and
 * carries messages to the processes that own the windows. A post goes out through hub_ and is
 * done. Sends, shows and drives meet in answer_of_push, which files a Pending under a fresh token
 * and blocks until answer, answer_drive or leave settles it or the time runs out. lock_ guards the
 * tables and answered_ wakes the waiters; lock_ is not held during a push or a wait, since the
 * answer needs it to get in.
 */
#include "host/windows/WindowStation.h"

#include <winerror.h>
#include <winuser.h>

#include <algorithm>
#include <chrono>

namespace host {
namespace {

constexpr std::uint32_t first_registered_message = 0xC000;
// With the first number at 0xC000 this leaves room for 16384 names.
constexpr std::uint32_t last_registered_message = 0xFFFF;
// A show is answered by the window's thread; one that does not answer meanwhile is taken to
// have shown it, as the directory will say once its process reports the change.
constexpr std::uint32_t show_answer_wait_ms = 5000;
// How long a log-off waits for each window's answer; one that says nothing does not hold it up.
constexpr std::uint32_t end_session_answer_wait_ms = 5000;
constexpr unsigned window_process_shift = 32;

// The upper 32 bits of a handle are its process: 0x000004D200010002 belongs to process 0x4D2,
// which is 1234. Ownership checks rest on this, not on the process field a caller reports.
pid_t process_of(std::uint64_t window)
{
    return static_cast<pid_t>(window >> window_process_shift);
}

// Registered message names are compared as Windows compares atom names: without regard to case.
std::string folded(const std::string &name)
{
    std::string key = name;
    // Only the bytes a to z change, so the bytes of multi-byte UTF-8 characters stay as they are
    // and do not fold.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return key;
}

// Class names match without regard to ASCII case, titles only exactly. With neither flag set, any
// window matches.
bool matches(const StationWindow &window, const WindowQuery &query)
{
    return (!query.by_class || folded(window.class_name) == folded(query.class_name)) &&
           (!query.by_title || window.title == query.title);
}

} // namespace

// The caller must hold lock_, and keep it for as long as it uses the iterator.
std::vector<StationWindow>::iterator WindowStation::entry_of(std::uint64_t window)
{
    return std::find_if(windows_.begin(), windows_.end(), [&](const StationWindow &w) { return w.window == window; });
}

std::vector<StationWindow>::const_iterator WindowStation::entry_of(std::uint64_t window) const
{
    return std::find_if(windows_.begin(), windows_.end(), [&](const StationWindow &w) { return w.window == window; });
}

DWORD WindowStation::add_window(pid_t process, const StationWindow &window)
{
    // A process may enter only windows whose handle names it.
    if (process_of(window.window) != process)
        return ERROR_INVALID_WINDOW_HANDLE;
    std::lock_guard guard(lock_);
    if (entry_of(window.window) != windows_.end())
        return ERROR_ALREADY_EXISTS;
    StationWindow entry = window;
    // The process comes from the caller's identity, so a wrong value in the reported record does
    // not reach the directory.
    entry.process = static_cast<std::uint32_t>(process);
    // New windows go to the front, so find and windows meet the newest first.
    windows_.insert(windows_.begin(), std::move(entry));
    return ERROR_SUCCESS;
}

DWORD WindowStation::change_window(pid_t process, const StationWindow &window)
{
    if (process_of(window.window) != process)
        return ERROR_INVALID_WINDOW_HANDLE;
    std::lock_guard guard(lock_);
    // The entry is overwritten where it stands, so a change does not alter the window's place in
    // the order.
    auto entry = entry_of(window.window);
    if (entry == windows_.end())
        return ERROR_INVALID_WINDOW_HANDLE;
    *entry = window;
    entry->process = static_cast<std::uint32_t>(process);
    return ERROR_SUCCESS;
}

DWORD WindowStation::remove_window(pid_t process, std::uint64_t window)
{
    if (process_of(window) != process)
        return ERROR_INVALID_WINDOW_HANDLE;
    std::lock_guard guard(lock_);
    auto entry = entry_of(window);
    if (entry == windows_.end())
        return ERROR_INVALID_WINDOW_HANDLE;
    windows_.erase(entry);
    // An icon is named by its window, so it goes with it under the same lock.
    std::erase_if(tray_, [&](const TrayIcon &icon) { return icon.window == window; });
    return ERROR_SUCCESS;
}

// Clears what a departing process leaves behind: its windows and icons, the answers others still
// await from it, and its hold on mutexes. A mutex loses its owner here, but its entry and
// reference count stay.
void WindowStation::leave(pid_t process)
{
    {
        std::lock_guard guard(lock_);
        std::erase_if(windows_, [&](const StationWindow &w) { return process_of(w.window) == process; });
        std::erase_if(tray_, [&](const TrayIcon &icon) { return process_of(icon.window) == process; });
        // Senders waiting on this process get ERROR_INVALID_WINDOW_HANDLE at once instead of
        // sitting out their timeout. An answer that has already landed is kept, as its sender may
        // not have woken to read it yet.
        for (auto &[token, pending] : pending_)
            if (pending.process == process && !pending.answered)
                pending = {process, true, ERROR_INVALID_WINDOW_HANDLE, 0, {}};
        for (auto &[id, mutex] : mutexes_)
            if (mutex.owner_process == process)
                mutex.owner_process = 0, mutex.owner_thread = 0, mutex.recursion = 0;
    }
    answered_.notify_all();
}

std::optional<std::uint64_t> WindowStation::find(const WindowQuery &query) const
{
    std::lock_guard guard(lock_);
    // When several windows match, the first in the list wins, which is the one added last.
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const StationWindow &w) { return matches(w, query); });
    if (found == windows_.end())
        return std::nullopt;
    return found->window;
}

std::vector<StationWindow> WindowStation::windows() const
{
    std::lock_guard guard(lock_);
    return windows_;
}

StationResult<StationWindow> WindowStation::describe(std::uint64_t window) const
{
    std::lock_guard guard(lock_);
    auto entry = entry_of(window);
    if (entry == windows_.end())
        return platform::fail(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    return *entry;
}

std::optional<pid_t> WindowStation::owner_of(std::uint64_t window) const
{
    std::lock_guard guard(lock_);
    if (entry_of(window) == windows_.end())
        return std::nullopt;
    return process_of(window);
}

// Success means the message was handed to the hub, not that the window has handled it; token 0
// marks that no answer is expected.
DWORD WindowStation::post(const WindowMessage &message)
{
    auto owner = owner_of(message.window);
    if (!owner)
        return ERROR_INVALID_WINDOW_HANDLE;
    hub_.push(WindowPush{*owner, WindowPushKind::post, 0, message.window, message.message, 0, message.wparam,
                         message.lparam, {}});
    return ERROR_SUCCESS;
}

StationResult<std::int64_t> WindowStation::send(const WindowMessage &message, std::uint32_t timeout)
{
    auto owner = owner_of(message.window);
    if (!owner)
        return platform::fail(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The timeout is given twice: inside the push for the window's process, and as the limit of
    // the wait here.
    return push_and_wait({*owner, WindowPushKind::send, 0, message.window, message.message, timeout, message.wparam,
                          message.lparam, {}},
                         timeout);
}

StationResult<bool> WindowStation::show(std::uint64_t window, int command)
{
    // Read before the push, because the window's process may report its new visibility while the
    // show is still being answered.
    auto before = describe(window);
    if (!before)
        return platform::fail(before.error());
    auto shown = push_and_wait({process_of(window), WindowPushKind::show, 0, window, static_cast<std::uint32_t>(command),
                                show_answer_wait_ms, 0, 0, {}},
                               show_answer_wait_ms);
    // A timeout is not an error here: the visibility read beforehand is returned instead. Other
    // errors, such as the process leaving meanwhile, are passed on.
    if (!shown && shown.error() != ERROR_TIMEOUT)
        return platform::fail(shown.error());
    return shown ? shown.value() != 0 : before.value().visible;
}

StationResult<std::string> WindowStation::drive(std::uint64_t window, const DriveRequest &request,
                                                std::uint32_t timeout)
{
    auto owner = owner_of(window);
    if (!owner)
        return platform::fail(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    auto answered = answer_of_push({*owner, WindowPushKind::drive, 0, window, 0, timeout, 0, 0, request}, timeout);
    if (!answered)
        return platform::fail(answered.error());
    return std::move(answered.value().text);
}

StationResult<std::int64_t> WindowStation::push_and_wait(WindowPush push, std::uint32_t timeout)
{
    auto answered = answer_of_push(std::move(push), timeout);
    if (!answered)
        return platform::fail(answered.error());
    return answered.value().result;
}

// The push goes out after its answer has a place to land, so an answer that comes at once is kept.
StationResult<WindowStation::Pending> WindowStation::answer_of_push(WindowPush push, std::uint32_t timeout)
{
    // Taking the token and filing its Pending under one lock keeps tokens distinct between
    // concurrent callers.
    std::unique_lock guard(lock_);
    push.token = next_token_++;
    pending_.emplace(push.token, Pending{push.process, false, ERROR_SUCCESS, 0, {}});
    guard.unlock();
    hub_.push(push);
    guard.lock();
    // The condition is tested before sleeping, so an answer that landed during the push is seen at
    // once, even with a timeout of 0. All waiters share answered_, so each looks only at its own
    // token.
    bool answered = answered_.wait_for(guard, std::chrono::milliseconds(timeout),
                                       [&] { return pending_.at(push.token).answered; });
    // Copied out and erased on every outcome, timeout included, under the lock the wait gave back.
    // From here on settle_push no longer finds the token.
    Pending pending = pending_.at(push.token);
    pending_.erase(push.token);
    if (!answered)
        return platform::fail(static_cast<DWORD>(ERROR_TIMEOUT));
    if (pending.status != ERROR_SUCCESS)
        return platform::fail(pending.status);
    return pending;
}

DWORD WindowStation::answer(pid_t process, std::uint64_t token, DWORD status, std::int64_t result)
{
    return settle_push(process, token, {process, true, status, result, {}});
}

DWORD WindowStation::answer_drive(pid_t process, std::uint64_t token, DWORD status, std::string text)
{
    return settle_push(process, token, {process, true, status, 0, std::move(text)});
}

// Stores the first answer to a token and wakes the waiters. Only the process the push went to may
// settle it; another one gets ERROR_ACCESS_DENIED and the sender goes on waiting.
DWORD WindowStation::settle_push(pid_t process, std::uint64_t token, Pending answer)
{
    {
        std::lock_guard guard(lock_);
        auto pending = pending_.find(token);
        // A late answer finds its send gone; nobody is waiting for it any more.
        if (pending == pending_.end() || pending->second.answered)
            return ERROR_SUCCESS;
        if (pending->second.process != process)
            return ERROR_ACCESS_DENIED;
        pending->second = std::move(answer);
    }
    answered_.notify_all();
    return ERROR_SUCCESS;
}

StationResult<std::uint32_t> WindowStation::register_message(const std::string &name)
{
    if (name.empty())
        return platform::fail(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::lock_guard guard(lock_);
    std::string key = folded(name);
    auto known = message_names_.find(key);
    if (known != message_names_.end())
        return known->second;
    // Numbers follow the count of known names: the first gets 0xC000, the second 0xC001. This
    // stays unique only while names are never removed from the map.
    std::uint32_t number = first_registered_message + static_cast<std::uint32_t>(message_names_.size());
    if (number > last_registered_message)
        return platform::fail(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    message_names_.emplace(std::move(key), number);
    return number;
}

// Asks every window first and then tells every window the outcome, with wParam TRUE only if none
// refused. Windows are taken one after another, so three silent ones can take 5 seconds each in
// both rounds, 30 in all. The list is a snapshot; windows added later are not asked.
std::vector<StationWindow> WindowStation::log_off()
{
    std::vector<StationWindow> asked = windows();
    std::vector<StationWindow> refused;
    for (const StationWindow &window : asked) {
        auto agreed = send({window.window, WM_QUERYENDSESSION, 0, static_cast<std::int64_t>(ENDSESSION_LOGOFF)},
                           end_session_answer_wait_ms);
        // Only an answer of zero is a refusal; a timeout or a vanished window counts as consent.
        if (agreed && agreed.value() == FALSE)
            refused.push_back(window);
    }
    WPARAM ending = refused.empty() ? TRUE : FALSE;
    for (const StationWindow &window : asked)
        (void)send({window.window, WM_ENDSESSION, ending, static_cast<std::int64_t>(ENDSESSION_LOGOFF)},
                   end_session_answer_wait_ms);
    return refused;
}

StationResult<WindowStation::OpenedMutex> WindowStation::create_mutex(pid_t process, const MutexRequest &request)
{
    std::lock_guard guard(lock_);
    // Unnamed mutexes skip the search, so each such request makes a new one.
    if (!request.name.empty()) {
        for (auto &[id, mutex] : mutexes_)
            if (mutex.name == request.name) {
                // An existing mutex is opened as it is: its creator's ownership is not asked for again.
                ++mutex.references;
                return OpenedMutex{id, true};
            }
    }
    Mutex mutex{request.name};
    if (request.initial_owner)
        mutex.owner_process = process, mutex.owner_thread = request.thread, mutex.recursion = 1;
    std::uint64_t id = next_mutex_++;
    mutexes_.emplace(id, std::move(mutex));
    return OpenedMutex{id, false};
}

StationResult<std::uint64_t> WindowStation::open_mutex(const std::string &name)
{
    std::lock_guard guard(lock_);
    // The test for an empty name keeps unnamed mutexes, which are stored with an empty name, from
    // being opened by anyone.
    for (auto &[id, mutex] : mutexes_)
        if (!name.empty() && mutex.name == name) {
            ++mutex.references;
            return id;
        }
    return platform::fail(static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

DWORD WindowStation::release_mutex(std::uint64_t id, pid_t process, std::uint32_t thread)
{
    std::lock_guard guard(lock_);
    auto found = mutexes_.find(id);
    if (found == mutexes_.end())
        return ERROR_INVALID_HANDLE;
    Mutex &mutex = found->second;
    // Ownership belongs to one thread of one process, so another thread of the same process is
    // refused as well.
    if (mutex.recursion == 0 || mutex.owner_process != process || mutex.owner_thread != thread)
        return ERROR_NOT_OWNER;
    // The owner is cleared only when the count reaches 0; from a recursion of 2, the first release
    // leaves it owned.
    if (--mutex.recursion == 0)
        mutex.owner_process = 0, mutex.owner_thread = 0;
    return ERROR_SUCCESS;
}

void WindowStation::close_mutex(std::uint64_t id)
{
    std::lock_guard guard(lock_);
    auto found = mutexes_.find(id);
    // Each successful open of an existing mutex added a reference, so the entry goes only with the
    // last close; an unknown id is ignored.
    if (found != mutexes_.end() && --found->second.references == 0)
        mutexes_.erase(found);
}

} // namespace host
