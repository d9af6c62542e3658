// The window station of a running machine: the directory of the session's top-level windows as
// their processes report them, messages to a window carried to the process that owns it, the
// session's registered message names and its named mutexes. A process's windows, its mutex
// ownerships and the sends waiting on it go when it leaves, however it ended.
#pragma once

#include "base/Result.h"
#include "host/broadcasts/BroadcastHub.h"
#include "host/windows/Station.h"
#include "host/windows/WindowPush.h"

#include <windef.h>
#include <winerror.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

template <typename T>
using StationResult = platform::Result<T, DWORD>;

struct WindowMessage {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};

class WindowStation {
public:
    // Pushes reach a process through the watch sockets of `hub`, which must outlive the station.
    explicit WindowStation(BroadcastHub &hub) : hub_(hub) {}

    // A window's handle names its process: a process reports only windows of its own.
    DWORD add_window(pid_t process, const StationWindow &window);
    DWORD change_window(pid_t process, const StationWindow &window);
    DWORD remove_window(pid_t process, std::uint64_t window);
    // The process's windows leave the directory, its mutexes are let go and the sends to it fail.
    void leave(pid_t process);

    // The topmost match.
    std::optional<std::uint64_t> find(const WindowQuery &query) const;
    // Topmost first: the newest window is on top.
    std::vector<StationWindow> windows() const;
    StationResult<StationWindow> describe(std::uint64_t window) const;

    DWORD post(const WindowMessage &message);
    // Waits at most `timeout` ms for the window's thread to answer.
    StationResult<std::int64_t> send(const WindowMessage &message, std::uint32_t timeout);
    // Whether the window was visible before.
    StationResult<bool> show(std::uint64_t window, int command);
    // A pushed send's or show's answer, from the process it was pushed to.
    DWORD answer(pid_t process, std::uint64_t token, DWORD status, std::int64_t result);
    // Hands a tool's request to the window's process and waits at most `timeout` ms for its
    // answer, which that process gives through answer_drive.
    StationResult<std::string> drive(std::uint64_t window, const DriveRequest &request, std::uint32_t timeout);
    DWORD answer_drive(pid_t process, std::uint64_t token, DWORD status, std::string text);

    // The same number for a name, whatever its case, in every process of the session.
    StationResult<std::uint32_t> register_message(const std::string &name);
    // Asks every window whether the session may end (WM_QUERYENDSESSION), tells each the outcome
    // (WM_ENDSESSION); the windows that refused.
    std::vector<StationWindow> log_off();

    struct OpenedMutex {
        std::uint64_t id;
        bool existed;
    };
    StationResult<OpenedMutex> create_mutex(pid_t process, const MutexRequest &request);
    StationResult<std::uint64_t> open_mutex(const std::string &name);
    DWORD release_mutex(std::uint64_t id, pid_t process, std::uint32_t thread);
    // Drops one handle's reference; the name is free once the last one goes.
    void close_mutex(std::uint64_t id);

    // The notification area: a process adds, changes and deletes icons of its own windows only,
    // and an icon goes with its window and its process.
    DWORD add_tray_icon(pid_t process, const TrayIcon &icon);
    DWORD modify_tray_icon(pid_t process, const TrayIcon &icon);
    DWORD delete_tray_icon(pid_t process, std::uint64_t window, std::uint32_t id);
    // In the order they were added.
    std::vector<TrayIcon> tray_icons() const;
    // Posts to the icon's window what it hears when a person acts on the icon.
    DWORD click_tray_icon(std::uint64_t window, std::uint32_t id, TrayAction action);

private:
    struct Pending {
        pid_t process;
        bool answered = false;
        DWORD status = ERROR_SUCCESS;
        std::int64_t result = 0;
        std::string text;
    };
    struct Mutex {
        std::string name;
        std::size_t references = 1;
        pid_t owner_process = 0;
        std::uint32_t owner_thread = 0;
        std::uint32_t recursion = 0;
    };

    std::vector<StationWindow>::iterator entry_of(std::uint64_t window);
    std::vector<StationWindow>::const_iterator entry_of(std::uint64_t window) const;
    std::optional<pid_t> owner_of(std::uint64_t window) const;
    StationResult<std::int64_t> push_and_wait(WindowPush push, std::uint32_t timeout);
    StationResult<Pending> answer_of_push(WindowPush push, std::uint32_t timeout);
    DWORD settle_push(pid_t process, std::uint64_t token, Pending answer);

    BroadcastHub &hub_;
    // One lock for all the station's tables; pushes and waits happen outside it.
    mutable std::mutex lock_;
    std::condition_variable answered_;
    std::vector<StationWindow> windows_; // topmost first
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t next_token_ = 1;
    std::map<std::string, std::uint32_t> message_names_;
    std::map<std::uint64_t, Mutex> mutexes_;
    std::uint64_t next_mutex_ = 1;
    std::vector<TrayIcon> tray_;
};

} // namespace host
