// What the menu loop tells the layer that shows menus, and what that layer hands back. The model
// owns every menu's items; the backing mirrors them, reading them through GetMenuItemInfoA. Every
// call is made on the thread that tracks the menu (or changed it), with no lock of the model held.
#pragma once

#include <windows.h>

namespace win32::ui {

// Where a popup opens: at a point on the screen, aligned as TrackPopupMenu's TPM_* flags say, or
// below an item of a window's menu bar, or beside an item of the popup it drops from.
struct PopupPlace {
    POINT at{};
    UINT align = 0; // TPM_*
    HWND bar_window = nullptr;
    HMENU parent = nullptr; // the bar or the popup holding the item it drops from
    UINT parent_position = 0;
};

class MenuBacking {
public:
    virtual ~MenuBacking() = default;

    // The items of a menu changed (a window's menu bar or a popup being shown); the backing reads
    // them again if it shows that menu.
    virtual void menu_changed(HMENU menu) = 0;
    // A top-level window's menu bar is now `menu` (null: none).
    virtual void menu_bar_set(HWND window, HMENU menu) = 0;
    // A popup opens for the menu loop of `owner`, placed as `where` says.
    virtual void popup_opened(HMENU menu, HWND owner, const PopupPlace &where) = 0;
    virtual void popup_closed(HMENU menu) = 0;
    // The item at `position` of an open popup, or of the menu bar being tracked, is hot (-1:
    // none), as the keyboard moved it.
    virtual void popup_hot_item(HMENU menu, int position) = 0;
};

// The menu backing in force: a null one unless one was installed (null: back to it).
MenuBacking &menu_backing();
void set_menu_backing(MenuBacking *backing);

// What a person did to a menu, from the backing, on the thread that shows it: it goes to that
// thread's queue for the menu loop. `position` is the item's position in `menu`.
enum class MenuInput : WORD { hot = 1, chosen, cancelled, bar_clicked };
// The message that carries it: one of the numbers Windows keeps for its menus' own use.
constexpr UINT menu_input_message = 0x01EF;
// FALSE with ERROR_INVALID_MENU_HANDLE when the menu is gone.
BOOL deliver_menu_input(HMENU menu, UINT position, MenuInput what);
// A click on the menu bar of `window`, item at `position`: the window's default procedure opens
// that item's popup.
BOOL deliver_menu_bar_click(HWND window, UINT position);

} // namespace win32::ui
