// The menus of this process: their items and the one lock that guards them. The menu lock may be
// taken while the window model's lock is held, never the other way round, and no window
// procedure or backing call is ever made with it held.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::ui {

struct MenuItem {
    UINT type = MFT_STRING; // MFT_*
    UINT state = 0;         // MFS_*
    UINT id = 0;
    HMENU submenu = nullptr;
    std::string text;
    HBITMAP checked_bitmap = nullptr;
    HBITMAP unchecked_bitmap = nullptr;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;
};

struct Menu {
    HMENU handle = nullptr;
    std::vector<MenuItem> items;
};

// Where an item lies: the menu that holds it (a submenu when found by command) and its index.
struct ItemPlace {
    Menu *menu = nullptr;
    std::size_t index = 0;

    MenuItem &item() const { return menu->items[index]; }
};

class MenuTable {
public:
    static MenuTable &instance();

    std::mutex &lock() { return lock_; }

    // With the lock held.
    Menu &add();
    Menu *find(HMENU handle);
    void remove(HMENU handle);

private:
    std::mutex lock_;
    std::unordered_map<HMENU, std::unique_ptr<Menu>> menus_;
    std::uintptr_t next_serial_ = 1;
};

using MenuLock = std::unique_lock<std::mutex>;
inline MenuLock lock_menus()
{
    return MenuLock(MenuTable::instance().lock());
}

// Under the lock: the menu of a handle, or null with ERROR_INVALID_MENU_HANDLE set.
Menu *menu_or_fail(HMENU handle);
// Under the lock: the item `item` names, by position (MF_BYPOSITION in `flags`) or by command;
// a search by command looks into submenus depth first, as Windows does, and a popup's own
// command is its submenu handle.
std::optional<ItemPlace> locate_item(Menu &menu, UINT item, UINT flags);
// Under the lock: DestroyMenu's work, submenus with their menu.
void destroy_menu_tree(HMENU handle);
// Under the lock: the MF_* bits GetMenuState reports for an item.
UINT state_flags_of(const MenuItem &item);

// The letter after a single '&' in an item's text, lower-cased; 0 for none.
char mnemonic_of(const std::string &text);

// Tells the menu backing that a menu's items changed; call it after letting go of the lock.
void menu_changed(HMENU handle);

} // namespace win32::ui
