// The menu calls that name items by MF_* flags: making, inserting, changing and removing items,
// and reading their state.
#include "win32/user32/MenuItemEdit.h"

#include <algorithm>
#include <cstring>

using namespace win32::ui;

namespace {

// Builds and edits menu items from MF_* flags. The flags serve twice: they say how to find the
// item, and they carry its new state or content, which item_from_flags sorts into a MenuItem. New
// items go in through insert_item; most other calls hand a small piece of work to with_item, which
// finds the item and runs the work under the menu lock. The backing is told of a change only once
// that lock is released.
constexpr UINT item_state_flags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT item_type_flags = MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;
constexpr UINT enable_flags = MF_GRAYED | MF_DISABLED;
// Serves both as the failure answer of the UINT calls and, in AppendMenuA, as a position past any
// end.
constexpr UINT absent_item = static_cast<UINT>(-1);
// GetMenuState puts a popup's item count above the flags' low byte.
constexpr int popup_count_shift = 8;
// Keeps the flags clear of the count above them: a popup of 3 items with flags 0x10 reads as
// 0x310.
constexpr UINT popup_flags_mask = 0xFF;

HMENU make_menu()
{
    // The handle is copied out before the guard lets go, so the new menu itself is not touched
    // outside the lock.
    auto guard = lock_menus();
    return MenuTable::instance().add().handle;
}

BOOL take_out_item(HMENU handle, UINT position, UINT flags, bool destroy_submenu)
{
    return with_item(handle, position, flags, true, FALSE, [&](ItemPlace &place) {
        // Read before the erase, after which the place no longer refers to this item.
        HMENU submenu = place.item().submenu;
        place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
        // RemoveMenu leaves the popup alive for its caller to use again or destroy; DeleteMenu
        // takes it down with its item.
        if (destroy_submenu && submenu)
            destroy_menu_tree(submenu);
        return TRUE;
    });
}

} // namespace

namespace win32::ui {

// An item placed by MF_BYPOSITION goes to the end from any position past it; one placed by
// command goes before the item with that command, in whichever submenu holds it.
BOOL insert_item(HMENU handle, UINT position, UINT flags, MenuItem item)
{
    // Carries the changed menu's handle out of the locked block, as the backing must be called
    // with no lock held and the Menu pointer is only good under it.
    HMENU changed = nullptr;
    {
        auto guard = lock_menus();
        Menu *menu = menu_or_fail(handle);
        if (menu == nullptr)
            return FALSE;
        Menu *into = menu;
        std::size_t index = menu->items.size();
        if (flags & MF_BYPOSITION) {
            // Position 0xFFFFFFFF in a menu of 3 items becomes index 3, the end.
            index = std::min<std::size_t>(position, menu->items.size());
        } else {
            auto place = locate_item(*menu, position, flags);
            if (!place) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
            // A command can sit in a submenu, so from here on the menu to change, and to report as
            // changed, may not be the one the caller named.
            into = place->menu;
            index = place->index;
        }
        // Checked before the insert, so a dead popup handle fails the call and leaves the menu as
        // it was.
        if (item.submenu && MenuTable::instance().find(item.submenu) == nullptr) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        changed = into->handle;
    }
    menu_changed(changed);
    return TRUE;
}

MenuItem item_from_flags(UINT flags, UINT_PTR id, LPCSTR content)
{
    MenuItem item;
    // The masks drop flags that only direct the call, such as MF_BYPOSITION, so they never end up
    // stored in the item.
    item.state = flags & item_state_flags;
    item.type = flags & item_type_flags;
    // With MF_POPUP the id argument is really a menu handle, and the item's own id keeps its
    // initial value.
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(id);
    else
        item.id = static_cast<UINT>(id);
    // The first kind that matches wins: separator, bitmap, owner-drawn, then text. Only the last
    // reads `content` as a string; for a bitmap it is a handle and for an owner-drawn item the
    // program's own value, so neither may be dereferenced.
    if (flags & MF_SEPARATOR)
        item.type |= MFT_SEPARATOR;
    else if (flags & MF_BITMAP) {
        item.type |= MFT_BITMAP;
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPSTR>(content));
    } else if (flags & MF_OWNERDRAW) {
        item.type |= MFT_OWNERDRAW;
        item.data = reinterpret_cast<ULONG_PTR>(content);
    } else if (content != nullptr)
        item.text = content;
    return item;
}

} // namespace win32::ui

HMENU WINAPI CreateMenu()
{
    return make_menu();
}

HMENU WINAPI CreatePopupMenu()
{
    return make_menu();
}

BOOL WINAPI DestroyMenu(HMENU hMenu)
{
    // One lock spans the check and the destruction, so the menu cannot go away between them.
    auto guard = lock_menus();
    if (menu_or_fail(hMenu) == nullptr)
        return FALSE;
    destroy_menu_tree(hMenu);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu)
{
    auto guard = lock_menus();
    return MenuTable::instance().find(hMenu) != nullptr;
}

BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    return insert_item(hMenu, uPosition, uFlags, item_from_flags(uFlags, uIDNewItem, lpNewItem));
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    // The caller's flags shape the item but not its place: MF_BYPOSITION is passed alone, and
    // insert_item clamps the position to the end.
    return insert_item(hMenu, absent_item, MF_BYPOSITION, item_from_flags(uFlags, uIDNewItem, lpNewItem));
}

// The item is replaced whole but for its check bitmaps; a popup it stood for is destroyed when
// another takes its place, as Windows does.
BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    MenuItem replacement = item_from_flags(uFlags, uIDNewItem, lpNewItem);
    return with_item(hMnu, uPosition, uFlags, true, FALSE, [&](ItemPlace &place) {
        MenuItem &item = place.item();
        // Passing the same popup again keeps it, for instance when only the item's text changes.
        if (item.submenu && item.submenu != replacement.submenu)
            destroy_menu_tree(item.submenu);
        // The flags have no way to name check bitmaps, so they are carried over before the whole
        // item is overwritten.
        replacement.checked_bitmap = item.checked_bitmap;
        replacement.unchecked_bitmap = item.unchecked_bitmap;
        item = std::move(replacement);
        return TRUE;
    });
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return take_out_item(hMenu, uPosition, uFlags, false);
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return take_out_item(hMenu, uPosition, uFlags, true);
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos)
{
    // Null means either that there is no such item or that the item opens no popup.
    return with_item(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, false, HMENU{},
                     [](ItemPlace &place) { return place.item().submenu; });
}

int WINAPI GetMenuItemCount(HMENU hMenu)
{
    auto guard = lock_menus();
    Menu *menu = menu_or_fail(hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos)
{
    return with_item(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, false, absent_item, [](ItemPlace &place) {
        // An item that opens a popup answers as a missing one does, since it has no command to
        // report.
        return place.item().submenu ? absent_item : place.item().id;
    });
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    return with_item(hMenu, uId, uFlags, false, absent_item, [](ItemPlace &place) {
        const MenuItem &item = place.item();
        UINT flags = state_flags_of(item);
        // If the popup's handle is no longer in the table, the item answers with its plain flags
        // and no count.
        if (Menu *submenu = item.submenu ? MenuTable::instance().find(item.submenu) : nullptr)
            return (static_cast<UINT>(submenu->items.size()) << popup_count_shift) | (flags & popup_flags_mask);
        return flags;
    });
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
    return with_item(hMenu, uIDItem, flags, false, 0, [&](ItemPlace &place) {
        const std::string &text = place.item().text;
        // Without a usable buffer the answer is the full length, so a caller can ask for the size
        // first.
        if (lpString == nullptr || cchMax <= 0)
            return static_cast<int>(text.size());
        // One place is kept for the terminator: "Options" with cchMax 5 gives "Opti" and returns
        // 4.
        std::size_t copied = std::min<std::size_t>(text.size(), static_cast<std::size_t>(cchMax - 1));
        std::memcpy(lpString, text.data(), copied);
        lpString[copied] = '\0';
        return static_cast<int>(copied);
    });
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    // `uEnable` both tells how to find the item and holds its new state. The failure answer is -1
    // because 0 is a real one: the item was enabled before.
    return with_item(hMenu, uIDEnableItem, uEnable, true, -1, [&](ItemPlace &place) {
        MenuItem &item = place.item();
        BOOL previous = static_cast<BOOL>(item.state & enable_flags);
        // Both bits are replaced together, so passing neither enables the item whichever of them
        // was set.
        item.state = (item.state & ~enable_flags) | (uEnable & enable_flags);
        return previous;
    });
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    return with_item(hMenu, uIDCheckItem, uCheck, true, static_cast<DWORD>(-1), [&](ItemPlace &place) {
        MenuItem &item = place.item();
        // The answer is MF_CHECKED or 0 as it stood before the change, so it must be read first;
        // -1 is left to mean no such item.
        DWORD previous = item.state & MF_CHECKED;
        item.state = (item.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
        return previous;
    });
}

BOOL WINAPI SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                               HBITMAP hBitmapChecked)
{
    return with_item(hMenu, uPosition, uFlags, true, FALSE, [&](ItemPlace &place) {
        place.item().unchecked_bitmap = hBitmapUnchecked;
        place.item().checked_bitmap = hBitmapChecked;
        return TRUE;
    });
}
