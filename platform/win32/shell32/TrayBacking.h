// Where this process's notification-area icons are shown besides the window station's list: the
// desktop's own tray, when the backing installs one. The backing is told every change and hands
// back what a person does to an icon.
#pragma once

#include "host/windows/Station.h"

#include <windows.h>

#include <string>

namespace win32::shell {

struct ShownTrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    HICON icon = nullptr;
    std::string tip;
};

class TrayBacking {
public:
    virtual ~TrayBacking() = default;
    virtual void icon_shown(const ShownTrayIcon &icon) = 0; // added or changed
    virtual void icon_removed(HWND window, UINT id) = 0;
};

// None by default: the station's list alone.
void set_tray_backing(TrayBacking *backing);
TrayBacking *tray_backing();

// A person acted on an icon the backing shows: its window hears it as Windows tells it. FALSE
// when the process has no such icon, or its window has gone (and the icon with it).
BOOL act_on_tray_icon(HWND window, UINT id, host::TrayAction action);

} // namespace win32::shell
