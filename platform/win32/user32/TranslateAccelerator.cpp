// TranslateAcceleratorA: a key or character that an accelerator table names becomes WM_COMMAND
// for the window, after the window's menu has had its say about the command.
#include "win32/user32/AcceleratorTables.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/KeyState.h"
#include "win32/user32/Menus.h"

using namespace win32::ui;

namespace {

constexpr BYTE modifier_flags = FSHIFT | FCONTROL | FALT;
// WM_SYSKEYDOWN and WM_SYSCHAR carry Alt in this bit of lParam, whatever the key state says.
constexpr LPARAM alt_context_bit = LPARAM{1} << 29;
constexpr int max_menu_depth = 16;

BYTE modifiers_of(const MSG &message)
{
    bool system = message.message == WM_SYSKEYDOWN || message.message == WM_SYSCHAR;
    BYTE modifiers = 0;
    if (key_is_down(VK_SHIFT))
        modifiers |= FSHIFT;
    if (key_is_down(VK_CONTROL))
        modifiers |= FCONTROL;
    if (key_is_down(VK_MENU) || (system && (message.lParam & alt_context_bit)) || message.message == WM_SYSCHAR)
        modifiers |= FALT;
    return modifiers;
}

// A virtual key matches with exactly its modifiers; a character matches as typed, Alt apart.
bool matches(const ACCEL &entry, const MSG &message, BYTE modifiers)
{
    bool key_message = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    bool char_message = message.message == WM_CHAR || message.message == WM_SYSCHAR;
    if (entry.key != message.wParam)
        return false;
    if (entry.fVirt & FVIRTKEY)
        return key_message && (entry.fVirt & modifier_flags) == modifiers;
    return char_message && ((entry.fVirt & FALT) != 0) == ((modifiers & FALT) != 0);
}

std::optional<WORD> command_for(HACCEL table, const MSG &message)
{
    auto entries = accelerator_entries(table);
    if (!entries)
        return std::nullopt;
    BYTE modifiers = modifiers_of(message);
    for (const ACCEL &entry : *entries)
        if (matches(entry, message, modifiers))
            return entry.cmd;
    return std::nullopt;
}

// Under the menu lock: the position in `menu` of the item whose popup is or holds `holder`.
std::optional<UINT> popup_position(Menu &menu, HMENU holder, int depth)
{
    if (depth > max_menu_depth)
        return std::nullopt;
    for (std::size_t at = 0; at < menu.items.size(); ++at) {
        HMENU submenu = menu.items[at].submenu;
        if (submenu == holder)
            return static_cast<UINT>(at);
        if (Menu *inner = submenu ? MenuTable::instance().find(submenu) : nullptr)
            if (popup_position(*inner, holder, depth + 1))
                return static_cast<UINT>(at);
    }
    return std::nullopt;
}

struct MenuCommand {
    HMENU holder = nullptr; // the popup that holds the item, or the bar itself
    UINT position = 0;      // of the popup's item in the bar
};

std::optional<MenuCommand> find_on_menu(HMENU bar, WORD command)
{
    auto guard = lock_menus();
    Menu *menu = MenuTable::instance().find(bar);
    if (menu == nullptr)
        return std::nullopt;
    auto place = locate_item(*menu, command, MF_BYCOMMAND);
    if (!place)
        return std::nullopt;
    HMENU holder = place->menu->handle;
    return MenuCommand{holder, holder == bar ? 0 : popup_position(*menu, holder, 0).value_or(0)};
}

// The window's menu hears of the command as if it were about to open, so the program can gray
// the item first; a grayed or disabled item then takes the key without a command, and so does
// any menu command of a minimized window.
bool menu_lets_command_through(HWND window, WORD command)
{
    HMENU bar = GetMenu(window);
    auto on_menu = bar ? find_on_menu(bar, command) : std::nullopt;
    if (!on_menu)
        return true;
    send(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar));
    if (on_menu->holder != bar)
        send(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(on_menu->holder), MAKELPARAM(on_menu->position, FALSE));
    UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return true;
    return !(state & (MF_GRAYED | MF_DISABLED)) && !IsIconic(window);
}

} // namespace

int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto command = command_for(hAccTable, *lpMsg);
    if (!command)
        return 0;
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (menu_lets_command_through(hWnd, *command))
        send(hWnd, WM_COMMAND, MAKEWPARAM(*command, 1), 0);
    return 1;
}
