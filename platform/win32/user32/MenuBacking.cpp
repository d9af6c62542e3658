// The menu backing of a model with nothing to show, and the way a backing's menu input reaches
// the menu loop: as a message in the queue of the thread that shows the menu.
#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBacking.h"
#include "win32/user32/Menus.h"
#include "win32/user32/ThreadQueue.h"

#include <atomic>

namespace win32::ui {
namespace {

class NullMenuBacking final : public MenuBacking {
public:
    void menu_changed(HMENU) override {}
    void menu_bar_set(HWND, HMENU) override {}
    void popup_opened(HMENU, HWND, const PopupPlace &) override {}
    void popup_closed(HMENU) override {}
    void popup_hot_item(HMENU, int) override {}
};

std::atomic<MenuBacking *> installed{nullptr};

LPARAM input_of(UINT position, MenuInput what)
{
    return MAKELPARAM(position, static_cast<WORD>(what));
}

} // namespace

MenuBacking &menu_backing()
{
    static NullMenuBacking null_backing;
    MenuBacking *chosen = installed.load(std::memory_order_acquire);
    return chosen ? *chosen : null_backing;
}

void set_menu_backing(MenuBacking *backing)
{
    installed.store(backing, std::memory_order_release);
}

BOOL deliver_menu_input(HMENU menu, UINT position, MenuInput what)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MSG input{};
    input.message = menu_input_message;
    input.wParam = reinterpret_cast<WPARAM>(menu);
    input.lParam = input_of(position, what);
    input.time = GetTickCount();
    ThreadQueue::current()->post(input, QS_MOUSEBUTTON);
    return TRUE;
}

BOOL deliver_menu_bar_click(HWND window, UINT position)
{
    HMENU bar = GetMenu(window);
    DWORD error = post_to_window(window, menu_input_message, reinterpret_cast<WPARAM>(bar),
                                 input_of(position, MenuInput::bar_clicked), QS_MOUSEBUTTON);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

} // namespace win32::ui
