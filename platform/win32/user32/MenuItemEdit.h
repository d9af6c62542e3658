// The work shared by the calls that read and change a menu's items: finding the item under the
// menu lock, and an item made from the MF_* flags of InsertMenuA and its kin.
#pragma once

#include "win32/user32/Menus.h"

#include <utility>

namespace win32::ui {

// Runs `work` on the item `item` names (MF_BYPOSITION in `flags`) under the menu lock and
// returns its answer; `absent` when the menu or the item is not there. When `changes`, the
// backing hears that the item's menu changed.
template <typename Work, typename Result>
Result with_item(HMENU handle, UINT item, UINT flags, bool changes, Result absent, Work work)
{
    HMENU changed = nullptr;
    Result result = absent;
    {
        auto guard = lock_menus();
        Menu *menu = menu_or_fail(handle);
        if (menu == nullptr)
            return absent;
        auto place = locate_item(*menu, item, flags);
        if (!place) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return absent;
        }
        result = work(*place);
        changed = place->menu->handle;
    }
    if (changes)
        menu_changed(changed);
    return result;
}

// Puts the item before the one `position` names (MF_BYPOSITION in `flags`): from any position
// past the end it goes last; by command it goes into whichever submenu holds that command.
BOOL insert_item(HMENU handle, UINT position, UINT flags, MenuItem item);

// An item as InsertMenuA, AppendMenuA and ModifyMenuA describe it.
MenuItem item_from_flags(UINT flags, UINT_PTR id, LPCSTR content);

} // namespace win32::ui
