// The menu calls that describe items by MENUITEMINFOA, and the ones that choose among items:
// radio checks and the default item.
#include "win32/user32/MenuItemEdit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace win32::ui;

namespace {

// Programs built before hbmpItem existed pass the record without it.
constexpr UINT info_size_without_bitmap = offsetof(MENUITEMINFOA, hbmpItem);
constexpr UINT type_kinds = MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW;
// GetMenuDefaultItem answers this when there is no default; given to SetMenuDefaultItem as the
// item, it clears the default.
constexpr UINT no_default = static_cast<UINT>(-1);

// The calls taking a MENUITEMINFOA run this before they read any other field, as the size tells
// how much of the record the caller really has.
bool valid_info_size(UINT size)
{
    if (size == sizeof(MENUITEMINFOA) || size == info_size_without_bitmap)
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// The shorter record ends where hbmpItem would start, so reading or writing that field would touch
// memory outside it.
bool has_bitmap_field(const MENUITEMINFOA &info)
{
    return info.cbSize == sizeof(MENUITEMINFOA);
}

// MIIM_TYPE carries the content in dwTypeData as MFT_* says: text, a bitmap or owner data.
void apply_type(MenuItem &item, const MENUITEMINFOA &info)
{
    item.type = info.fType;
    // For a bitmap dwTypeData holds a handle, not a pointer to characters. A separator or
    // owner-drawn item leaves the stored text alone.
    if (info.fType & MFT_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
    else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
        item.text = info.dwTypeData ? info.dwTypeData : "";
}

// A field whose mask bit is not set stays as it is, so the same code fills a new item over its
// initial values and changes part of an existing one.
void apply_info(MenuItem &item, const MENUITEMINFOA &info)
{
    if (info.fMask & MIIM_TYPE)
        apply_type(item, info);
    if (info.fMask & MIIM_FTYPE)
        item.type = (item.type & type_kinds & ~MFT_BITMAP) | info.fType;
    if (info.fMask & MIIM_STRING)
        item.text = info.dwTypeData ? info.dwTypeData : "";
    if (info.fMask & MIIM_STATE)
        item.state = info.fState;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        item.submenu = info.hSubMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        item.checked_bitmap = info.hbmpChecked;
        item.unchecked_bitmap = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    // A short record that asks for the bitmap has that bit passed over; the call still succeeds.
    if ((info.fMask & MIIM_BITMAP) && has_bitmap_field(info))
        item.bitmap = info.hbmpItem;
}

// The text goes as far as the buffer holds, terminated; cch comes back as the text's length.
void copy_text(const std::string &text, MENUITEMINFOA &info)
{
    // With a null buffer or a cch of 0 only the length comes back. It leaves out the terminator,
    // so a caller who then allocates needs cch + 1: "Open" reports 4 and takes 5 bytes.
    if (info.dwTypeData != nullptr && info.cch > 0) {
        std::size_t copied = std::min<std::size_t>(text.size(), info.cch - 1);
        std::memcpy(info.dwTypeData, text.data(), copied);
        info.dwTypeData[copied] = '\0';
    }
    info.cch = static_cast<UINT>(text.size());
}

void read_info(const MenuItem &item, MENUITEMINFOA &info)
{
    if (info.fMask & (MIIM_TYPE | MIIM_FTYPE))
        info.fType = item.type;
    // Only MIIM_TYPE returns the bitmap through dwTypeData; MIIM_STRING alone still gets a bitmap
    // item's text. For separators and owner-drawn items dwTypeData and cch stay as the caller set
    // them.
    if ((info.fMask & MIIM_TYPE) && (item.type & MFT_BITMAP))
        info.dwTypeData = reinterpret_cast<LPSTR>(item.bitmap);
    else if ((info.fMask & (MIIM_TYPE | MIIM_STRING)) && !(item.type & (MFT_SEPARATOR | MFT_OWNERDRAW)))
        copy_text(item.text, info);
    if (info.fMask & MIIM_STATE)
        info.fState = item.state;
    if (info.fMask & MIIM_ID)
        info.wID = item.id;
    if (info.fMask & MIIM_SUBMENU)
        info.hSubMenu = item.submenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        info.hbmpChecked = item.checked_bitmap;
        info.hbmpUnchecked = item.unchecked_bitmap;
    }
    if (info.fMask & MIIM_DATA)
        info.dwItemData = item.data;
    if ((info.fMask & MIIM_BITMAP) && has_bitmap_field(info))
        info.hbmpItem = item.bitmap;
}

UINT by_position(BOOL fByPosition)
{
    return fByPosition ? MF_BYPOSITION : MF_BYCOMMAND;
}

// MFS_DISABLED covers both the grayed and the disabled bit, so either one rules the item out
// unless GMDI_USEDISABLED is given.
bool usable_default(const MenuItem &item, UINT flags)
{
    return (flags & GMDI_USEDISABLED) || !(item.state & MFS_DISABLED);
}

// Under the lock: the default item's command or position, looking into its popup with
// GMDI_GOINTOPOPUPS, as far as a popup has a default of its own.
UINT default_item_of(Menu &menu, UINT fByPos, UINT flags, int depth)
{
    // Bounds the descent, which would not end if a popup held itself somewhere below.
    constexpr int max_depth = 16;
    auto found = std::find_if(menu.items.begin(), menu.items.end(),
                              [](const MenuItem &item) { return item.state & MFS_DEFAULT; });
    // The search stops at the item marked default: if it is disabled, no other item is tried in
    // its place.
    if (found == menu.items.end() || !usable_default(*found, flags))
        return no_default;
    // The popup's own default is preferred, and a position found there counts within that popup,
    // not within `menu`. If the popup has none, the item that opens it is answered for below.
    if ((flags & GMDI_GOINTOPOPUPS) && found->submenu && depth < max_depth)
        if (Menu *submenu = MenuTable::instance().find(found->submenu))
            if (UINT inner = default_item_of(*submenu, fByPos, flags, depth + 1); inner != no_default)
                return inner;
    if (fByPos)
        return static_cast<UINT>(found - menu.items.begin());
    // An item with a popup has no command to give, so by command it counts as no default, though
    // by position it is one.
    return found->submenu ? no_default : found->id;
}

} // namespace

BOOL WINAPI InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi)
{
    if (lpmi == nullptr || !valid_info_size(lpmi->cbSize))
        return FALSE;
    MenuItem made;
    // The item is built before any lock is taken; insert_item then checks its popup handle and
    // finds its place.
    apply_info(made, *lpmi);
    return insert_item(hmenu, item, by_position(fByPosition), std::move(made));
}

BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii)
{
    if (lpmii == nullptr || !valid_info_size(lpmii->cbSize))
        return FALSE;
    // The text is copied out under the lock, so it cannot change halfway. `changes` is false
    // because the backing itself reads items through this call, and a read must not announce a
    // change.
    return with_item(hmenu, item, by_position(fByPosition), false, FALSE, [&](ItemPlace &place) {
        read_info(place.item(), *lpmii);
        return TRUE;
    });
}

BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii)
{
    if (lpmii == nullptr || !valid_info_size(lpmii->cbSize))
        return FALSE;
    return with_item(hmenu, item, by_position(fByPositon), true, FALSE, [&](ItemPlace &place) {
        apply_info(place.item(), *lpmii);
        return TRUE;
    });
}

// By command the range is of commands in the menu that holds `check`; the others in it lose
// their check, the chosen one gets a radio check.
BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
    return with_item(hmenu, check, flags, true, FALSE, [&](ItemPlace &place) {
        auto &items = place.menu->items;
        for (std::size_t index = 0; index < items.size(); ++index) {
            // With the range 10 to 12 and `check` 11, items 10, 11 and 12 are cleared here, then
            // 11 is checked below. Items that open a popup are passed over.
            UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(index) : items[index].id;
            if (key < first || key > last || items[index].submenu)
                continue;
            items[index].state &= ~MFS_CHECKED;
        }
        // Set after the loop, which would otherwise clear it again, as the chosen item normally
        // lies within the range.
        place.item().state |= MFS_CHECKED;
        place.item().type |= MFT_RADIOCHECK;
        return TRUE;
    });
}

BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
    // with_item does not fit here: it would follow a command into submenus, and it needs an item
    // even when the default is only being cleared.
    HMENU changed = nullptr;
    {
        auto guard = lock_menus();
        Menu *menu = menu_or_fail(hMenu);
        if (menu == nullptr)
            return FALSE;
        std::optional<std::size_t> chosen;
        if (uItem != no_default) {
            // Only the menu's own items can be its default: a command in a submenu is not.
            for (std::size_t index = 0; index < menu->items.size() && !chosen; ++index)
                if (fByPos ? index == uItem : (!menu->items[index].submenu && menu->items[index].id == uItem))
                    chosen = index;
            // Fails before any state is touched, so the earlier default stays in force.
            if (!chosen) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
        }
        // One pass clears the old default and sets the new one, so at most one item has the mark.
        // When `chosen` is empty it equals no index, and all marks go.
        for (std::size_t index = 0; index < menu->items.size(); ++index)
            menu->items[index].state = (menu->items[index].state & ~MFS_DEFAULT) | (chosen == index ? MFS_DEFAULT : 0);
        changed = menu->handle;
    }
    menu_changed(changed);
    return TRUE;
}

UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags)
{
    // Held for the whole descent, as default_item_of follows pointers into the menu table.
    auto guard = lock_menus();
    Menu *menu = menu_or_fail(hMenu);
    return menu ? default_item_of(*menu, fByPos, gmdiFlags, 0) : no_default;
}
