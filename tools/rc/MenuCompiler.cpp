/*
 * Compiles a menu statement into the bytes of a classic or an extended menu template. MenuReader
 * first reads the whole block into a tree of MenuItem, where block reads items and popup calls
 * block again for its children. Only then does one of the two writers walk the tree, depth first,
 * in script order. The tree is needed because the last item of each level carries a mark, and that
 * it is the last is known only once its END has been reached. An error while reading leaves before
 * any byte is written.
 */
#include "rc/MenuCompiler.h"
#include "rc/ResourceOptions.h"

#include <array>
#include <vector>

namespace rc {
namespace {

// These values are combined with those of menu_options in a single flags word, so their bits must
// not overlap.
constexpr std::uint16_t mf_popup = 0x0010;
constexpr std::uint16_t mf_end = 0x0080;
constexpr std::uint32_t mft_separator = 0x0800;
// An extended item's resource-information word.
constexpr std::uint16_t ex_last_item = 0x80;
constexpr std::uint16_t ex_popup = 0x01;
constexpr std::uint16_t extended_version = 1;
constexpr std::uint16_t extended_items_offset = 4;

struct MenuOption {
    std::string_view keyword;
    std::uint16_t flag;
};

constexpr std::array<MenuOption, 6> menu_options{{{"GRAYED", 0x0001},
                                                  {"INACTIVE", 0x0002},
                                                  {"CHECKED", 0x0008},
                                                  {"MENUBARBREAK", 0x0020},
                                                  {"MENUBREAK", 0x0040},
                                                  {"HELP", 0x4000}}};

// One entry of the menu, for both kinds. Fields the script leaves out stay zero and are written as
// zero.
struct MenuItem {
    std::string text;
    std::uint32_t id = 0;
    std::uint32_t type = 0;  // MENUEX; a classic menu's flags
    std::uint32_t state = 0; // MENUEX
    std::uint32_t help_id = 0;
    bool popup = false;
    std::vector<MenuItem> children;
};

class MenuReader {
public:
    MenuReader(StatementReader &reader, MenuKind kind) : reader_(reader), extended_(kind == MenuKind::extended) {}

    // Reads the whole menu as well as each popup, and takes the closing END itself. The owner is
    // the keyword that opened the block, so a missing END is reported where the block began and
    // not at the end of the script.
    Parsed<std::vector<MenuItem>> block(const Token &owner)
    {
        PLATFORM_TRY(reader_.open_block(owner));
        std::vector<MenuItem> items;
        while (!reader_.at_end() && !reader_.next_closes_block())
            items.push_back(PLATFORM_TRY(item()));
        if (reader_.at_end())
            return platform::fail(Diagnostic{owner.place, upper(owner.text) + " without END"});
        reader_.take();
        return items;
    }

private:
    Parsed<MenuItem> item()
    {
        const Token &keyword = reader_.take();
        std::string name = upper(keyword.text);
        if (keyword.kind == TokenKind::identifier && name == "POPUP")
            return popup(keyword);
        if (keyword.kind != TokenKind::identifier || name != "MENUITEM")
            return platform::fail(Diagnostic{keyword.place, "unexpected '" + keyword.text + "' in a menu"});
        MenuItem item;
        // Comes before the text, as a separator has none. In a classic menu it has no type of its
        // own: zero flags, a zero id and an empty text are what mark it.
        if (reader_.take_keyword("SEPARATOR")) {
            item.type = extended_ ? mft_separator : 0;
            return item;
        }
        item.text = PLATFORM_TRY(reader_.string("menu item text"));
        if (extended_) {
            PLATFORM_TRY(extended_fields(item, false));
            return item;
        }
        PLATFORM_TRY(reader_.expect_comma("the item id"));
        // Cut to 16 bits because a classic item stores its id in one word: 65537 becomes 1.
        item.id = static_cast<std::uint16_t>(PLATFORM_TRY(reader_.number("item id")));
        item.type = PLATFORM_TRY(options());
        return item;
    }

    Parsed<MenuItem> popup(const Token &keyword)
    {
        MenuItem item;
        item.popup = true;
        item.text = PLATFORM_TRY(reader_.string("popup text"));
        if (extended_)
            PLATFORM_TRY(extended_fields(item, true));
        else
            item.type = PLATFORM_TRY(options());
        // The options or fields must be consumed first, since the block opens right after them.
        item.children = PLATFORM_TRY(block(keyword));
        return item;
    }

    // [, options]... — commas between them are optional, as rc takes them.
    Parsed<std::uint16_t> options()
    {
        std::uint16_t flags = 0;
        for (;;) {
            // Taken before looking for a keyword, so "GRAYED, CHECKED" and "GRAYED CHECKED" both
            // give 0x0001 | 0x0008 = 0x0009. The first token that is no option ends the list and
            // is left for the caller.
            reader_.take_comma();
            const MenuOption *found = nullptr;
            for (const MenuOption &option : menu_options)
                if (reader_.next_is(option.keyword))
                    found = &option;
            if (!found)
                return flags;
            reader_.take();
            flags |= found->flag;
        }
    }

    // MENUEX: "text" [, id [, type [, state [, help id (popups)]]]]
    Parsed<void> extended_fields(MenuItem &item, bool popup)
    {
        // The order of the pointers is the order of the fields in the script. Reading stops at the
        // first missing comma, so "Open", 5 sets the id alone.
        std::uint32_t *fields[] = {&item.id, &item.type, &item.state, &item.help_id};
        // Leaves the help id out for a plain item, which write_extended would not store either.
        std::size_t count = popup ? 4 : 3;
        for (std::size_t i = 0; i < count && reader_.take_comma(); ++i)
            *fields[i] = static_cast<std::uint32_t>(PLATFORM_TRY(reader_.number("menu item field")));
        return {};
    }

    StatementReader &reader_;
    bool extended_;
};

void write_classic(ByteWriter &out, const std::vector<MenuItem> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        // The end mark counts per level, so the last child of a popup has it even when the popup
        // itself does not. A last popup without options gets 0x10 | 0x80 = 0x90.
        auto flags = static_cast<std::uint16_t>(item.type | (item.popup ? mf_popup : 0) |
                                                (i + 1 == items.size() ? mf_end : 0));
        out.u16(flags);
        // A classic popup has no id word: its text follows the flags directly, and its children
        // come straight after the text. An id written here would be read as text.
        if (!item.popup)
            out.u16(static_cast<std::uint16_t>(item.id));
        out.text(item.text);
        if (item.popup)
            write_classic(out, item.children);
    }
}

void write_extended(ByteWriter &out, const std::vector<MenuItem> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        // The text before it can end at any even offset, while an extended item has to start on a
        // four-byte boundary.
        out.align();
        out.u32(item.type);
        out.u32(item.state);
        out.u32(item.id);
        // A popup that is also the last of its level gets 0x80 | 0x01 = 0x81.
        out.u16(static_cast<std::uint16_t>((i + 1 == items.size() ? ex_last_item : 0) | (item.popup ? ex_popup : 0)));
        out.text(item.text);
        if (!item.popup)
            continue;
        // Aligned once more because the popup's own text has just been written, and the help id is
        // a 32-bit field. Only popups have this field and children.
        out.align();
        out.u32(item.help_id);
        write_extended(out, item.children);
    }
}

} // namespace

Parsed<std::string> compile_menu(StatementReader &reader, const Token &statement, MenuKind kind, unsigned &language)
{
    PLATFORM_TRY(skip_resource_options(reader, language));
    std::vector<MenuItem> items = PLATFORM_TRY(MenuReader(reader, kind).block(statement));
    ByteWriter out;
    if (kind == MenuKind::classic) {
        out.u16(0); // version
        out.u16(0); // offset of the items after the header
        write_classic(out, items);
    } else {
        out.u16(extended_version);
        // Counts from the end of this field to the first item, so the four bytes are the help id
        // that follows. Anything added to the header would have to change the offset too.
        out.u16(extended_items_offset);
        out.u32(0); // the menu's help id
        write_extended(out, items);
    }
    return out.take();
}

} // namespace rc
