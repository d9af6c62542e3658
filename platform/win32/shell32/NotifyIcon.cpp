// Shell_NotifyIconA: the session's notification area is the window station's list, where every
// process's icons are seen and clicked; this process keeps its own icons' state too, for the
// tray its backing shows and for the clicks that tray hands back.
#include "host/windows/TrayClicks.h"
#include "win32/KernelPort.h"
#include "win32/shell32/TrayBacking.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace win32::shell {
namespace {

constexpr std::size_t first_form_tip_room = 64;

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// backing as it was set up before.
std::atomic<TrayBacking *> installed_backing{nullptr};

// Guards the map that `own_icons` returns; hold it for every access.
std::mutex icons_lock;
std::map<std::pair<HWND, UINT>, host::TrayIcon> &own_icons()
{
    static std::map<std::pair<HWND, UINT>, host::TrayIcon> icons;
    return icons;
}

// The size tells which form of the record the program was built with, and so how much of it may be
// read.
bool is_known_size(DWORD size)
{
    return size == NOTIFYICONDATAA_V1_SIZE || size == NOTIFYICONDATAA_V2_SIZE || size == NOTIFYICONDATAA_V3_SIZE ||
           size == sizeof(NOTIFYICONDATAA);
}

std::uint64_t value_of(HWND window)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

// The tip is as long as the record's form allows, whether or not the program ended it.
host::TrayIcon icon_of(const NOTIFYICONDATAA &data, DWORD message)
{
    host::TrayIcon icon;
    icon.window = value_of(data.hWnd);
    icon.id = data.uID;
    icon.process = GetCurrentProcessId();
    // A version change carries the version alone, so the other fields of the record are not read.
    if (message == NIM_SETVERSION) {
        icon.fields = host::tray_version;
        icon.version = data.uVersion;
        return icon;
    }
    // Other flags are dropped. The mask is applied to the program's own NIF_* bits, so the host's
    // constants must have the same values.
    icon.fields = data.uFlags & (host::tray_message | host::tray_icon | host::tray_tip);
    icon.callback_message = data.uCallbackMessage;
    icon.icon = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data.hIcon));
    // The first form has 64 bytes for the tip, so at most 63 characters are taken, and nothing
    // beyond the shorter record is read.
    std::size_t room = data.cbSize == NOTIFYICONDATAA_V1_SIZE ? first_form_tip_room : sizeof data.szTip;
    icon.tip.assign(data.szTip, strnlen(data.szTip, room - 1));
    return icon;
}

DWORD tell_station(host::RemoteWindowStation &station, DWORD message, const host::TrayIcon &icon)
{
    switch (message) {
    case NIM_ADD:
        return station.tray_add(icon);
    case NIM_MODIFY:
    // A version change goes to the station as a modification; `icon.fields` tells it that only the
    // version counts.
    case NIM_SETVERSION:
        return station.tray_modify(icon);
    case NIM_DELETE:
        return station.tray_delete(icon.window, icon.id);
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

ShownTrayIcon shown(const host::TrayIcon &icon)
{
    return {reinterpret_cast<HWND>(static_cast<std::uintptr_t>(icon.window)), icon.id,
            reinterpret_cast<HICON>(static_cast<std::uintptr_t>(icon.icon)), icon.tip};
}

// The station has taken the change: this process's copy follows, and the backing's tray.
void keep(DWORD message, const host::TrayIcon &change)
{
    auto key = std::make_pair(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(change.window)), UINT{change.id});
    host::TrayIcon now;
    {
        // The lock covers the map alone. The backing is called after it is released, with the copy
        // in `now`, so a backing that calls `act_on_tray_icon` from there does not deadlock.
        std::lock_guard guard(icons_lock);
        if (message == NIM_DELETE) {
            own_icons().erase(key);
        } else {
            // An icon not yet kept gets a fresh entry here; for a known one the change is merged,
            // so the backing is shown the whole icon and not just the changed fields.
            host::TrayIcon &kept = own_icons()[key];
            kept.window = change.window;
            kept.id = change.id;
            host::apply_tray_change(kept, change);
            now = kept;
        }
    }
    if (TrayBacking *backing = tray_backing()) {
        if (message == NIM_DELETE)
            backing->icon_removed(key.first, key.second);
        else
            backing->icon_shown(shown(now));
    }
}

BOOL fail_with(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace

// Only the pointer is swapped: icons kept before this call are not replayed to the new backing.
void set_tray_backing(TrayBacking *backing)
{
    installed_backing.store(backing, std::memory_order_release);
}

TrayBacking *tray_backing()
{
    return installed_backing.load(std::memory_order_acquire);
}

// Turns an action on the tray into the messages the icon's window expects. FALSE means this
// process keeps no such icon or its window is gone.
BOOL act_on_tray_icon(HWND window, UINT id, host::TrayAction action)
{
    host::TrayIcon icon;
    {
        std::lock_guard guard(icons_lock);
        auto found = own_icons().find({window, id});
        if (found == own_icons().end())
            return FALSE;
        // A program may destroy its window without deleting the icon, so a stale entry is dropped
        // when it is next acted on.
        if (!IsWindow(window)) {
            own_icons().erase(found);
            return FALSE;
        }
        // Copied so that the messages are worked out and posted without the lock.
        icon = found->second;
    }
    for (const host::TrayMessage &message : host::tray_messages(icon, action))
        PostMessageA(window, message.message, static_cast<WPARAM>(message.wparam), static_cast<LPARAM>(message.lparam));
    return TRUE;
}

} // namespace win32::shell

using namespace win32::shell;

BOOL WINAPI Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData)
{
    if (!lpData || !is_known_size(lpData->cbSize) || dwMessage > NIM_SETVERSION)
        return fail_with(ERROR_INVALID_PARAMETER);
    // The first form of the record has no version field.
    if (dwMessage == NIM_SETVERSION && lpData->cbSize < NOTIFYICONDATAA_V2_SIZE)
        return fail_with(ERROR_INVALID_PARAMETER);
    if (!IsWindow(lpData->hWnd))
        return fail_with(ERROR_INVALID_WINDOW_HANDLE);
    // Answered without the station, so it succeeds even when no kernel port is there.
    if (dwMessage == NIM_SETFOCUS)
        return TRUE;
    auto port = win32::kernel_port();
    host::RemoteWindowStation *station = port ? port->windows() : nullptr;
    if (!station)
        return fail_with(ERROR_NOT_READY);
    host::TrayIcon icon = icon_of(*lpData, dwMessage);
    // The station decides first. If it refuses, its error becomes the last error and this
    // process's own state stays as it was.
    if (DWORD error = tell_station(*station, dwMessage, icon); error != ERROR_SUCCESS)
        return fail_with(error);
    keep(dwMessage, icon);
    return TRUE;
}
