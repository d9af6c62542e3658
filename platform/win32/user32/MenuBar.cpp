// A top-level window's menu bar: set and read, and opened by the default window procedure from
// the keyboard (Alt, F10, Alt with a letter) and from clicks the backing reports.
#include "win32/user32/MenuBar.h"
#include "win32/user32/MenuBacking.h"
#include "win32/user32/MenuLoop.h"
#include "win32/user32/Menus.h"
#include "win32/user32/WindowModel.h"

#include <cctype>
#include <utility>

using namespace win32::ui;

namespace {

// WM_SYSCOMMAND's low four bits are the system's own.
constexpr WPARAM system_command_mask = 0xFFF0;

// Alt pressed and let go with no key between opens the bar, as Windows does.
thread_local bool alt_alone = false;

// Under neither lock: the window whose bar a key in `window` opens, its top-level one.
HWND bar_owner_of(HWND window)
{
    HWND root = GetAncestor(window, GA_ROOT);
    return root ? root : window;
}

// The bar item whose text has `letter` after its '&', if any.
std::optional<UINT> bar_item_with_mnemonic(HMENU bar, char letter)
{
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    auto guard = lock_menus();
    Menu *menu = MenuTable::instance().find(bar);
    if (menu == nullptr)
        return std::nullopt;
    for (std::size_t at = 0; at < menu->items.size(); ++at)
        if (mnemonic_of(menu->items[at].text) == wanted)
            return static_cast<UINT>(at);
    return std::nullopt;
}

LRESULT key_menu(HWND window, LPARAM typed)
{
    HWND owner = bar_owner_of(window);
    HMENU bar = GetMenu(owner);
    if (bar == nullptr)
        return 0;
    if (typed == 0) {
        track_menu_bar(owner, std::nullopt);
        return 0;
    }
    if (auto position = bar_item_with_mnemonic(bar, static_cast<char>(typed)))
        track_menu_bar(owner, *position);
    return 0;
}

} // namespace

namespace win32::ui {

std::optional<LRESULT> default_menu_handling(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        alt_alone = wParam == VK_MENU;
        if (wParam == VK_F10)
            return SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return std::nullopt;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU && std::exchange(alt_alone, false))
            return SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return std::nullopt;
    case WM_SYSCHAR:
        alt_alone = false;
        return SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
    case WM_SYSCOMMAND:
        if ((wParam & system_command_mask) == SC_KEYMENU)
            return key_menu(window, lParam);
        return std::nullopt;
    case menu_input_message:
        if (static_cast<MenuInput>(HIWORD(lParam)) == MenuInput::bar_clicked)
            track_menu_bar(window, LOWORD(lParam));
        return 0;
    default:
        return std::nullopt;
    }
}

} // namespace win32::ui

HMENU WINAPI GetMenu(HWND hWnd)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    return window && !(window->style & WS_CHILD) ? window->menu : nullptr;
}

// The client area gives up the bar's row: the frame changes, and the window hears its new size.
BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu)
{
    if (hMenu != nullptr && !IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    {
        auto guard = lock_model();
        auto window = window_or_fail(hWnd);
        if (!window)
            return FALSE;
        if (window->style & WS_CHILD) {
            SetLastError(ERROR_CHILD_WINDOW_MENU);
            return FALSE;
        }
        window->menu = hMenu;
    }
    menu_backing().menu_bar_set(hWnd, hMenu);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hWnd)
{
    HMENU bar = GetMenu(hWnd);
    if (bar == nullptr)
        return IsWindow(hWnd);
    menu_changed(bar);
    return TRUE;
}
