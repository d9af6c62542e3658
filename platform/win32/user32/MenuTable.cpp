// The process's menu handles and the search for an item by command or position.
#include "win32/user32/MenuBacking.h"
#include "win32/user32/Menus.h"

#include <cctype>

namespace win32::ui {
namespace {

// Menu handles lie apart from window handles, so a menu handle given as a window fails as one.
constexpr std::uintptr_t first_menu_handle = 0x00A00000;
// Serials start at 1 and only count up, so the first handle is 0x00A00004 and a removed handle is
// not given to the next menu.
constexpr std::uintptr_t menu_handle_step = 4;
// Deeper than any menu a person can use; a menu made its own submenu ends the search here.
constexpr int max_search_depth = 16;

// The place returned points into the table's own menu, so it holds only under the lock and until
// the items change.
std::optional<ItemPlace> find_command(Menu &menu, UINT command, int depth)
{
    if (depth > max_search_depth)
        return std::nullopt;
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        MenuItem &item = menu.items[index];
        if (item.submenu == nullptr) {
            if (item.id == command && !(item.type & MFT_SEPARATOR))
                return ItemPlace{&menu, index};
            continue;
        }
        // The popup's contents are searched before its own handle is compared. A submenu handle no
        // longer in the table is skipped here but can still match below.
        if (auto *submenu = MenuTable::instance().find(item.submenu))
            if (auto found = find_command(*submenu, command, depth + 1))
                return found;
        if (reinterpret_cast<std::uintptr_t>(item.submenu) == command)
            return ItemPlace{&menu, index};
    }
    return std::nullopt;
}

} // namespace

MenuTable &MenuTable::instance()
{
    static MenuTable table;
    return table;
}

// The map owns each Menu through a pointer, so the reference survives later adds. build_menu
// relies on this: it holds a menu while recursion adds its submenus.
Menu &MenuTable::add()
{
    auto menu = std::make_unique<Menu>();
    menu->handle = reinterpret_cast<HMENU>(first_menu_handle + menu_handle_step * next_serial_++);
    Menu &made = *menu;
    menus_.emplace(made.handle, std::move(menu));
    return made;
}

Menu *MenuTable::find(HMENU handle)
{
    auto found = menus_.find(handle);
    return found == menus_.end() ? nullptr : found->second.get();
}

void MenuTable::remove(HMENU handle)
{
    menus_.erase(handle);
}

Menu *menu_or_fail(HMENU handle)
{
    Menu *menu = MenuTable::instance().find(handle);
    if (menu == nullptr)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return menu;
}

std::optional<ItemPlace> locate_item(Menu &menu, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION) {
        if (item >= menu.items.size())
            return std::nullopt;
        return ItemPlace{&menu, item};
    }
    return find_command(menu, item, 0);
}

void destroy_menu_tree(HMENU handle)
{
    Menu *menu = MenuTable::instance().find(handle);
    if (menu == nullptr)
        return;
    // The items are moved out and the handle removed before the recursion. `menu` dangles after
    // the removal, and a menu that contains itself is no longer found the second time, so the
    // recursion ends.
    std::vector<MenuItem> items = std::move(menu->items);
    MenuTable::instance().remove(handle);
    for (const MenuItem &item : items)
        if (item.submenu)
            destroy_menu_tree(item.submenu);
}

UINT state_flags_of(const MenuItem &item)
{
    // Type and state bits can be joined because they share the MF_* numbering. A grayed popup
    // gives 0x3 | 0x10 = 0x13.
    UINT flags = item.state | (item.type & ~MFT_RADIOCHECK);
    if (item.submenu)
        flags |= MF_POPUP;
    return flags;
}

char mnemonic_of(const std::string &text)
{
    // A doubled '&' is a literal one and is skipped as a pair: "R&&D &Menu" gives 'm'. A lone '&'
    // at the end has no letter after it and is never examined.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '&')
            continue;
        if (text[at + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
        ++at;
    }
    return 0;
}

void menu_changed(HMENU handle)
{
    menu_backing().menu_changed(handle);
}

} // namespace win32::ui
