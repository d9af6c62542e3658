// Menus made from MENU and MENUEX templates: a program's resource or bytes in memory.
#include "win32/user32/MenuItemEdit.h"
#include "win32/user32/MenuTemplate.h"
#include "win32/user32/ResourceBytes.h"

#include <string_view>

using namespace win32::ui;

namespace {

// A classic template's flags are MF_* bits but for these two, which only shape the template.
constexpr UINT classic_layout_flags = MF_POPUP | MF_END;
// LoadMenuIndirectA is given no size: the reader stops at the template's last item, so the
// bound only has to be more than any menu template needs.
constexpr std::size_t unbounded_template_size = 0x10000;

// A classic separator is an item with no flags, no command and no text.
MenuItem classic_item(const win32::MenuTemplateItem &source)
{
    UINT flags = source.flags & ~classic_layout_flags;
    if (!source.popup && source.id == 0 && source.text.empty())
        flags |= MF_SEPARATOR;
    return item_from_flags(flags, source.id, source.text.c_str());
}

MenuItem extended_item(const win32::MenuTemplateItem &source)
{
    MenuItem item;
    item.type = source.flags;
    item.state = source.state;
    item.id = source.id;
    if (!(source.flags & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
        item.text = source.text;
    return item;
}

// Under the lock.
HMENU build_menu(const std::vector<win32::MenuTemplateItem> &items, bool extended)
{
    Menu &menu = MenuTable::instance().add();
    for (const auto &source : items) {
        MenuItem item = extended ? extended_item(source) : classic_item(source);
        if (source.popup)
            item.submenu = build_menu(source.children, extended);
        menu.items.push_back(std::move(item));
    }
    return menu.handle;
}

HMENU load_template(std::string_view bytes)
{
    auto parsed = win32::parse_menu_template(bytes);
    if (!parsed) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto guard = lock_menus();
    return build_menu(parsed->items, parsed->extended);
}

} // namespace

HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
    auto bytes = resource_bytes(hInstance, lpMenuName, RT_MENU);
    return bytes ? load_template(*bytes) : nullptr;
}

HMENU WINAPI LoadMenuIndirectA(const void *lpMenuTemplate)
{
    if (lpMenuTemplate == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return load_template({static_cast<const char *>(lpMenuTemplate), unbounded_template_size});
}
