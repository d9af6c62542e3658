// The window station as a program reaches it through its connection: the proxy's calls with
// their answers as Win32 errors, and the watch on which the host pushes what is meant for the
// program's own windows.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/windows/WindowProxy.h"

#include <memory>

namespace host {

class RemoteWindowStation {
public:
    explicit RemoteWindowStation(client::Connection &connection) : connection_(connection), proxy_(connection) {}

    // Joins the station, so that the program's windows leave it when its connection closes, and
    // hands every push for its windows to `listener` on a thread of the watch.
    WinResult<std::unique_ptr<DriveWatch>> join(std::function<void(const WindowPush &)> listener);

    DWORD window_created(const StationWindow &window);
    DWORD window_changed(const StationWindow &window);
    DWORD window_destroyed(std::uint64_t window);
    WinResult<std::uint64_t> find_window(const WindowQuery &query);
    WinResult<std::vector<StationWindow>> windows();
    WinResult<StationWindow> describe_window(std::uint64_t window);
    DWORD post_message(const windows::MessageRecord &message);
    WinResult<std::int64_t> send_message(const windows::SendRecord &message);
    WinResult<bool> show_window(std::uint64_t window, int command);
    DWORD answer_push(std::uint64_t token, DWORD status, std::int64_t result);
    WinResult<std::uint32_t> register_message(const std::string &name);
    WinResult<std::vector<StationWindow>> log_off();
    WinResult<CreatedMutex> create_mutex(const MutexRequest &request);
    WinResult<std::uint32_t> open_mutex(const std::string &name);
    DWORD release_mutex(std::uint32_t handle, std::uint32_t thread);
    DWORD close_mutex(std::uint32_t handle);
    DWORD tray_add(const TrayIcon &icon);
    DWORD tray_modify(const TrayIcon &icon);
    DWORD tray_delete(std::uint64_t window, std::uint32_t id);
    WinResult<std::vector<TrayIcon>> tray_icons();
    DWORD tray_click(std::uint64_t window, std::uint32_t id, TrayAction action);
    // A tool's request to a window of another process, answered by that process in text.
    WinResult<std::string> drive_window(std::uint64_t window, const DriveRequest &request, std::uint32_t timeout);
    DWORD answer_drive(std::uint64_t token, DWORD status, const std::string &text);

private:
    client::Connection &connection_;
    windows::Proxy proxy_;
};

} // namespace host
