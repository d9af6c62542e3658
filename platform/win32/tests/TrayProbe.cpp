// A second program for the notification-area tests: a hidden top-level window with a tray icon
// of the given id and tip, on its machine's window station. It says "ready", then prints a line
// for every callback message its icon brings ("heard ID EVENT"), opens a popup menu of two items
// on a right click ("popup N" once it is open) and prints the command chosen ("command ID").
// Its input drives it: "tip TEXT" changes the tip, "pick N" chooses item N of the open popup,
// "delete" removes the icon, "quit" ends it (leaving the icon for the station to drop).
//   tray_probe MACHINE ID TIP
#include "win32/KernelPort.h"
#include "win32/user32/MenuBacking.h"

#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr UINT icon_message = WM_APP + 1;
constexpr UINT change_tip_message = WM_APP + 2;
constexpr UINT pick_message = WM_APP + 3;
constexpr UINT delete_message = WM_APP + 4;
constexpr UINT open_command = 101;
constexpr UINT exit_command = 102;

UINT icon_id = 0;
HMENU open_popup = nullptr;
std::string pending_tip;

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The popup is shown by no one: the probe only says when it is open, and its input picks.
class SayingMenuBacking final : public win32::ui::MenuBacking {
public:
    void menu_changed(HMENU) override {}
    void menu_bar_set(HWND, HMENU) override {}
    void popup_opened(HMENU menu, HWND, const win32::ui::PopupPlace &) override
    {
        open_popup = menu;
        say("popup " + std::to_string(GetMenuItemCount(menu)));
    }
    void popup_closed(HMENU) override { open_popup = nullptr; }
    void popup_hot_item(HMENU, int) override {}
};

NOTIFYICONDATAA icon_data(HWND window)
{
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = icon_id;
    return data;
}

void show_menu(HWND window)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, open_command, "&Open");
    AppendMenuA(menu, MF_STRING, exit_command, "E&xit");
    SetForegroundWindow(window);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, window, nullptr);
    DestroyMenu(menu);
}

LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case icon_message:
        say("heard " + std::to_string(wParam) + " " + std::to_string(lParam));
        if (lParam == WM_RBUTTONUP)
            show_menu(window);
        return 0;
    case change_tip_message: {
        NOTIFYICONDATAA data = icon_data(window);
        data.uFlags = NIF_TIP;
        std::strncpy(data.szTip, pending_tip.c_str(), sizeof data.szTip - 1);
        say(Shell_NotifyIconA(NIM_MODIFY, &data) ? "changed" : "not changed");
        return 0;
    }
    case delete_message: {
        NOTIFYICONDATAA data = icon_data(window);
        say(Shell_NotifyIconA(NIM_DELETE, &data) ? "deleted" : "not deleted");
        return 0;
    }
    case pick_message:
        if (open_popup)
            win32::ui::deliver_menu_input(open_popup, static_cast<UINT>(wParam), win32::ui::MenuInput::chosen);
        return 0;
    case WM_COMMAND:
        say("command " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The input is read on a thread of its own and handed to the window as posted messages.
void read_input(HWND window)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("tip ", 0) == 0) {
            pending_tip = line.substr(4);
            PostMessageA(window, change_tip_message, 0, 0);
        } else if (line.rfind("pick ", 0) == 0) {
            PostMessageA(window, pick_message, std::strtoul(line.c_str() + 5, nullptr, 10), 0);
        } else if (line == "delete") {
            PostMessageA(window, delete_message, 0, 0);
        } else if (line == "quit") {
            std::_Exit(0);
        }
    }
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    icon_id = static_cast<UINT>(std::strtoul(argv[2], nullptr, 10));
    static SayingMenuBacking menus;
    win32::ui::set_menu_backing(&menus);
    WNDCLASSA probe{};
    probe.lpfnWndProc = probe_procedure;
    probe.lpszClassName = "KorvanaTrayProbe";
    RegisterClassA(&probe);
    HWND window = CreateWindowExA(0, "KorvanaTrayProbe", "Tray probe", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    NOTIFYICONDATAA data = icon_data(window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = icon_message;
    data.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    std::strncpy(data.szTip, argv[3], sizeof data.szTip - 1);
    if (!Shell_NotifyIconA(NIM_ADD, &data))
        return 4;
    say("ready");
    std::thread(read_input, window).detach();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
