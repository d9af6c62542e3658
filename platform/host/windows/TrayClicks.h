// What a window hears when a person acts on its notification-area icon, as Windows tells it:
// the callback message with the icon's id in wParam and the mouse message in lParam; from
// NOTIFYICON_VERSION on a right click ends with WM_CONTEXTMENU and a left click with NIN_SELECT,
// and NOTIFYICON_VERSION_4 packs the event and the id into lParam and the point into wParam.
#pragma once

#include "host/windows/Station.h"

#include <winuser.h>

#include <cstdint>
#include <vector>

namespace host {

struct TrayMessage {
    std::uint32_t message;
    std::uint64_t wparam;
    std::int64_t lparam;
};

inline constexpr std::uint32_t tray_version_3 = 3;
inline constexpr std::uint32_t tray_version_4 = 4;
inline constexpr std::uint32_t tray_select_event = WM_USER; // NIN_SELECT

inline std::vector<std::uint32_t> tray_events(TrayAction action, std::uint32_t version)
{
    bool modern = version >= tray_version_3;
    switch (action) {
    case TrayAction::click:
        if (modern)
            return {WM_LBUTTONDOWN, WM_LBUTTONUP, tray_select_event};
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case TrayAction::double_click:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case TrayAction::right_click:
        if (modern)
            return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU};
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    }
    return {};
}

// The icon's point is where a person would have clicked: the tests and tools give none.
inline std::vector<TrayMessage> tray_messages(const TrayIcon &icon, TrayAction action)
{
    std::vector<TrayMessage> messages;
    if (icon.callback_message == 0)
        return messages;
    for (std::uint32_t event : tray_events(action, icon.version)) {
        if (icon.version >= tray_version_4)
            messages.push_back({icon.callback_message, 0,
                                static_cast<std::int64_t>((static_cast<std::uint32_t>(icon.id & 0xFFFF) << 16) |
                                                          (event & 0xFFFF))});
        else
            messages.push_back({icon.callback_message, icon.id, static_cast<std::int64_t>(event)});
    }
    return messages;
}

} // namespace host
