// The window station's notification area: the session's icons as their processes leave them,
// and a person's clicks on them posted to their windows.
#include "host/windows/TrayClicks.h"
#include "host/windows/WindowStation.h"

#include <algorithm>

namespace host {
namespace {

constexpr unsigned window_process_shift = 32;

pid_t process_of(std::uint64_t window)
{
    return static_cast<pid_t>(window >> window_process_shift);
}

auto same_icon(std::uint64_t window, std::uint32_t id)
{
    return [window, id](const TrayIcon &icon) { return icon.window == window && icon.id == id; };
}

} // namespace

DWORD WindowStation::add_tray_icon(pid_t process, const TrayIcon &icon)
{
    if (process_of(icon.window) != process)
        return ERROR_INVALID_WINDOW_HANDLE;
    std::lock_guard guard(lock_);
    if (std::any_of(tray_.begin(), tray_.end(), same_icon(icon.window, icon.id)))
        return ERROR_ALREADY_EXISTS;
    TrayIcon added;
    added.window = icon.window;
    added.id = icon.id;
    added.process = static_cast<std::uint32_t>(process);
    apply_tray_change(added, icon);
    tray_.push_back(std::move(added));
    return ERROR_SUCCESS;
}

DWORD WindowStation::modify_tray_icon(pid_t process, const TrayIcon &icon)
{
    if (process_of(icon.window) != process)
        return ERROR_INVALID_WINDOW_HANDLE;
    std::lock_guard guard(lock_);
    auto found = std::find_if(tray_.begin(), tray_.end(), same_icon(icon.window, icon.id));
    if (found == tray_.end())
        return ERROR_FILE_NOT_FOUND;
    apply_tray_change(*found, icon);
    return ERROR_SUCCESS;
}

DWORD WindowStation::delete_tray_icon(pid_t process, std::uint64_t window, std::uint32_t id)
{
    if (process_of(window) != process)
        return ERROR_INVALID_WINDOW_HANDLE;
    std::lock_guard guard(lock_);
    return std::erase_if(tray_, same_icon(window, id)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

std::vector<TrayIcon> WindowStation::tray_icons() const
{
    std::lock_guard guard(lock_);
    return tray_;
}

// The icon's window may be one the station does not list (a hidden or message-only window): the
// messages go to the process its handle names.
DWORD WindowStation::click_tray_icon(std::uint64_t window, std::uint32_t id, TrayAction action)
{
    TrayIcon icon;
    {
        std::lock_guard guard(lock_);
        auto found = std::find_if(tray_.begin(), tray_.end(), same_icon(window, id));
        if (found == tray_.end())
            return ERROR_FILE_NOT_FOUND;
        icon = *found;
    }
    for (const TrayMessage &message : tray_messages(icon, action))
        hub_.push(WindowPush{process_of(window), WindowPushKind::post, 0, window, message.message, 0, message.wparam,
                             message.lparam, {}});
    return ERROR_SUCCESS;
}

} // namespace host
