/*
 * Turns the bytes of a classic or extended menu template into a tree of items. The header's
 * version picks the reader, and each reader calls itself for a popup's children. They all advance
 * one shared TemplateBytes, so the order of the reads is the layout of the format: a child list
 * starts right after its popup's own fields, and the parent's next item follows the last child. A
 * failed read ends the whole parse, and no partial tree is returned.
 */
#include "win32/user32/MenuTemplate.h"

namespace win32 {
namespace {

constexpr std::uint16_t classic_version = 0;
constexpr std::uint16_t extended_version = 1;
constexpr std::uint16_t extended_header_size = 4; // the help id the offset skips at least
constexpr std::uint16_t mf_popup = 0x0010;
constexpr std::uint16_t mf_end = 0x0080;
constexpr std::uint16_t ex_popup = 0x01;
constexpr std::uint16_t ex_last_item = 0x80;
// Deeper than any menu a person can use; it keeps a crafted template from exhausting the stack.
constexpr int max_depth = 16;

TemplateResult<void> check_depth(const TemplateBytes &in, int depth)
{
    // The top list is depth 0, so depth 16 still passes and 17 fails.
    if (depth > max_depth)
        return platform::fail(in.error("menus nested too deep"));
    return {};
}

TemplateResult<std::vector<MenuTemplateItem>> read_classic_items(TemplateBytes &in, int depth)
{
    PLATFORM_TRY(check_depth(in, depth));
    std::vector<MenuTemplateItem> items;
    for (;;) {
        MenuTemplateItem item;
        std::uint16_t flags = PLATFORM_TRY(in.u16());
        item.flags = flags;
        item.popup = flags & mf_popup;
        // A classic popup has no id word; reading one would swallow the start of its text.
        if (!item.popup)
            item.id = PLATFORM_TRY(in.u16());
        item.text = PLATFORM_TRY(in.text());
        if (item.popup)
            item.children = PLATFORM_TRY(read_classic_items(in, depth + 1));
        items.push_back(std::move(item));
        // Tested after the children, since the mark ends the list this item is in. Flags of 0x0090
        // mean a popup that is also the last of its list.
        if (flags & mf_end)
            return items;
    }
}

TemplateResult<std::vector<MenuTemplateItem>> read_extended_items(TemplateBytes &in, int depth)
{
    PLATFORM_TRY(check_depth(in, depth));
    std::vector<MenuTemplateItem> items;
    for (;;) {
        // Extended items start on a DWORD boundary, and the text before may end off it.
        in.align();
        MenuTemplateItem item;
        item.flags = PLATFORM_TRY(in.u32());
        item.state = PLATFORM_TRY(in.u32());
        item.id = PLATFORM_TRY(in.u32());
        std::uint16_t info = PLATFORM_TRY(in.u16());
        item.text = PLATFORM_TRY(in.text());
        item.popup = info & ex_popup;
        if (item.popup) {
            in.align();
            item.help_id = PLATFORM_TRY(in.u32());
            item.children = PLATFORM_TRY(read_extended_items(in, depth + 1));
        }
        items.push_back(std::move(item));
        if (info & ex_last_item)
            return items;
    }
}

} // namespace

TemplateResult<MenuTemplate> parse_menu_template(std::string_view bytes)
{
    TemplateBytes in{bytes};
    MenuTemplate menu;
    std::uint16_t version = PLATFORM_TRY(in.u16());
    std::uint16_t offset = PLATFORM_TRY(in.u16());
    if (version == classic_version) {
        PLATFORM_TRY(in.raw(offset));
        // A header with nothing after it is an empty menu, not an error.
        if (!in.at_end())
            menu.items = PLATFORM_TRY(read_classic_items(in, 0));
        return menu;
    }
    if (version != extended_version)
        return platform::fail(TemplateError{0, "a menu template of an unknown version"});
    // Keeps the subtraction below from going negative. The offset counts from the help id: 4 skips
    // nothing more, 8 skips 4 further bytes.
    if (offset < extended_header_size)
        return platform::fail(TemplateError{2, "an extended menu template whose items overlap its header"});
    menu.extended = true;
    menu.help_id = PLATFORM_TRY(in.u32());
    PLATFORM_TRY(in.raw(offset - extended_header_size));
    if (!in.at_end())
        menu.items = PLATFORM_TRY(read_extended_items(in, 0));
    return menu;
}

} // namespace win32
