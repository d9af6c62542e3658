// The icon the tray tests add: the application icon with a callback message and a tip.
#pragma once

#include <shellapi.h>

#include <cstring>

namespace ui_qt_test {

inline NOTIFYICONDATAA tray_icon_data(HWND window, UINT id, UINT callback_message)
{
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = callback_message;
    data.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    std::strcpy(data.szTip, "Korvana");
    return data;
}

} // namespace ui_qt_test
