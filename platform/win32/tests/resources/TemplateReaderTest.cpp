// The template readers over what korv-rc compiled from data/Lookup.rc, and over broken bytes.
#include "win32/user32/AcceleratorTable.h"
#include "win32/user32/DialogTemplate.h"
#include "win32/user32/MenuTemplate.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// WS_CHILD (0x40000000) and WS_VISIBLE (0x10000000) together.
constexpr std::uint32_t ws_child_visible = 0x50000000;
constexpr std::uint32_t ws_tabstop = 0x00010000;
constexpr std::uint32_t ws_group = 0x00020000;
constexpr std::uint32_t ws_border = 0x00800000;
// The predefined window classes, which a template gives as a number in place of a class name.
constexpr std::uint16_t button = 0x80, edit = 0x81, static_class = 0x82, listbox = 0x83, scrollbar = 0x84,
                        combobox = 0x85;

// A missing resource gives an empty view, which the readers refuse, so the test fails at its ok()
// check and not on a null pointer.
std::string_view resource(LPCSTR type)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCE(7), type);
    if (!found)
        return {};
    return {static_cast<const char *>(LockResource(LoadResource(nullptr, found))), SizeofResource(nullptr, found)};
}

win32::NameOrOrdinal atom(std::uint16_t value)
{
    return {value, {}};
}

// Either the number or the text is set. An empty text still counts as a text, which is how a
// control without a caption is expected below.
win32::NameOrOrdinal text(std::string value)
{
    return {std::nullopt, std::move(value)};
}

TEST(TemplateReader, ReadsEveryControlOfTheDialogWithItsClassStyleAndPlace)
{
    auto dialog = win32::parse_dialog_template(resource(RT_DIALOG));
    ASSERT_TRUE(dialog.ok()) << dialog.error().what;
    EXPECT_TRUE(dialog->extended);
    EXPECT_EQ(dialog->style, 0x80C800C0u); // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    EXPECT_EQ(dialog->rect.x, 10);
    EXPECT_EQ(dialog->rect.cy, 120);
    EXPECT_FALSE(dialog->menu);
    EXPECT_FALSE(dialog->window_class);
    ASSERT_TRUE(dialog->font);
    EXPECT_EQ(dialog->font->point_size, 8);
    EXPECT_EQ(dialog->font->weight, 400);
    EXPECT_EQ(dialog->font->charset, 1);
    EXPECT_EQ(dialog->font->typeface, "MS Sans Serif");

    struct Expected {
        std::uint32_t id;
        win32::NameOrOrdinal window_class;
        std::uint32_t style;
        win32::NameOrOrdinal text;
    };
    // In the order of the template, since items are compared by index. The low style bits mean
    // something different for each class: 0x2 is right-aligned for a static but a check box for a
    // button. The group box has id -1, which an extended template keeps in 32 bits as 0xFFFFFFFF.
    // The icon's text is the number 7 and not a caption.
    const Expected expected[] = {
        {1000, atom(static_class), ws_child_visible | ws_group | 0x0, text("left")},
        {1001, atom(static_class), ws_child_visible | ws_group | 0x2, text("right")},
        {1002, atom(static_class), ws_child_visible | ws_group | 0x1, text("centre")},
        {1003, atom(button), ws_child_visible | ws_tabstop | 0x0, text("push")},
        {IDOK, atom(button), ws_child_visible | ws_tabstop | 0x1, text("OK")},
        {1005, atom(button), ws_child_visible | ws_tabstop | 0x2, text("check")},
        {1006, atom(button), ws_child_visible | ws_tabstop | 0x3, text("auto check")},
        {1007, atom(button), ws_child_visible | ws_tabstop | 0x4, text("radio")},
        {1008, atom(button), ws_child_visible | 0x9, text("auto radio")},
        {1009, atom(button), ws_child_visible | ws_tabstop | 0x5, text("three")},
        {1010, atom(button), ws_child_visible | ws_tabstop | 0x6, text("auto three")},
        {0xFFFFFFFF, atom(button), ws_child_visible | 0x7, text("group")},
        {1012, atom(edit), ws_child_visible | ws_border | ws_tabstop | 0x80, text("")},
        {1013, atom(combobox), ws_child_visible | 0x00200000 | ws_tabstop | 0x3, text("")},
        {1014, atom(listbox), ws_child_visible | ws_border | 0x1, text("")},
        {1015, atom(static_class), ws_child_visible | 0x3, atom(7)},
        {1016, atom(scrollbar), ws_child_visible, text("")},
        {1017, text("SysListView32"), ws_child_visible | ws_border | ws_tabstop | 0x1, text("")},
    };
    // Must stop the test on a mismatch, as the loop and the lines after it index items by the
    // expected count.
    ASSERT_EQ(dialog->items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const win32::DialogItem &item = dialog->items[i];
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ(item.window_class, expected[i].window_class) << i;
        EXPECT_EQ(item.style, expected[i].style) << "item " << i << " style " << std::hex << item.style;
        EXPECT_EQ(item.text, expected[i].text) << i;
    }
    EXPECT_EQ(dialog->items[3].rect.x, 40);
    EXPECT_EQ(dialog->items[3].rect.cy, 14);
    EXPECT_EQ(dialog->items[15].rect.cx, 0) << "an icon takes its size from the image";
    EXPECT_EQ(dialog->items[17].ex_style, 0x200u);
}

TEST(TemplateReader, ReadsTheMenuAsATreeWithItsFlags)
{
    auto menu = win32::parse_menu_template(resource(RT_MENU));
    ASSERT_TRUE(menu.ok()) << menu.error().what;
    EXPECT_FALSE(menu->extended);
    ASSERT_EQ(menu->items.size(), 2u);
    const win32::MenuTemplateItem &file = menu->items[0];
    EXPECT_TRUE(file.popup);
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(file.children[0].id, 100u);
    EXPECT_EQ(file.children[1].flags, 0u);
    EXPECT_EQ(file.children[1].text, "") << "a separator";
    // MF_END marks the last item of its own level, so it is seen here at the end of the popup and
    // again on the last item of the bar.
    EXPECT_EQ(file.children[2].flags, 0x81u) << "MF_GRAYED | MF_END";
    EXPECT_EQ(menu->items[1].flags, 0x4080u) << "MF_HELP | MF_END";
    EXPECT_EQ(menu->items[1].id, 102u);
}

TEST(TemplateReader, ReadsTheAcceleratorTable)
{
    auto table = win32::parse_accelerator_table(resource(RT_ACCELERATOR));
    ASSERT_TRUE(table.ok()) << table.error().what;
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ((*table)[0].flags, 0);
    // O is the 15th letter, so Ctrl+O is character 15, and the entry needs neither FVIRTKEY nor
    // FCONTROL.
    EXPECT_EQ((*table)[0].key, 15) << "Ctrl+O as a character";
    EXPECT_EQ((*table)[0].command, 100);
    // The last entry also carries the 0x80 end mark in the resource; the reader masks it off, so
    // 0x91 is returned as 0x11.
    EXPECT_EQ((*table)[1].flags, 0x11) << "FVIRTKEY | FALT";
    EXPECT_EQ((*table)[1].key, 0x73);
}

// Takes numbers and not a literal because templates are full of zero bytes, at which a C string
// would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out += static_cast<char>(value);
    return out;
}

TEST(TemplateReader, RejectsBrokenTemplates)
{
    std::string dialog{resource(RT_DIALOG)};
    std::string menu{resource(RT_MENU)};
    // The three flags choose the readers that must refuse the bytes; a false flag only means that
    // reader is not tried.
    struct Case {
        const char *what;
        std::string bytes;
        bool dialog, menu, accelerators;
    };
    // Most cases change one thing in a good template. Byte 16 of an extended dialog is its item
    // count, so 0x40 claims 64 items where 18 follow. An extended menu's offset counts from byte
    // 4, just after the offset field, so 2 points to byte 6, inside the help id. The unmarked
    // accelerator table is one whole entry with flags 0, after which the bytes run out.
    const Case cases[] = {
        {"nothing", "", true, true, true},
        {"a dialog cut inside its last item", dialog.substr(0, dialog.size() - 3), true, false, false},
        {"a dialog cut after its header", dialog.substr(0, 60), true, false, false},
        {"an extended dialog of version 2", bytes({2, 0, 0xFF, 0xFF}) + dialog.substr(4), true, false, false},
        {"a dialog counting more items than it has", dialog.substr(0, 16) + bytes({0x40}) + dialog.substr(17), true, false, false},
        {"a title without its terminator", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0}),
         true, false, false},
        {"a menu cut inside a popup", menu.substr(0, menu.size() - 10), false, true, false},
        {"a menu of version 3", bytes({3, 0, 0, 0}) + menu.substr(4), false, true, false},
        {"an extended menu whose items overlap its header", bytes({1, 0, 2, 0, 0, 0, 0, 0}), false, true, false},
        {"a menu offset beyond its end", bytes({0, 0, 0x10, 0}), false, true, false},
        {"accelerators without the last mark", bytes({0, 0, 'a', 0, 1, 0, 0, 0}), false, false, true},
        {"accelerators cut in an entry", bytes({0x80, 0, 'a', 0, 1}), false, false, true},
    };
    for (const Case &c : cases) {
        if (c.dialog) {
            EXPECT_FALSE(win32::parse_dialog_template(c.bytes).ok()) << c.what;
        }
        if (c.menu) {
            EXPECT_FALSE(win32::parse_menu_template(c.bytes).ok()) << c.what;
        }
        if (c.accelerators) {
            EXPECT_FALSE(win32::parse_accelerator_table(c.bytes).ok()) << c.what;
        }
    }
}

TEST(TemplateReader, RefusesMenusNestedBeyondAnyUse)
{
    // Each level a popup (MF_POPUP) with the text "a"; never an end.
    std::string nested = bytes({0, 0, 0, 0});
    // Six bytes a level: the flags, "a" and its terminator. A popup has no id, so the next level's
    // flags follow at once.
    for (int level = 0; level < 100; ++level)
        nested += bytes({0x10, 0, 'a', 0, 0, 0});
    auto menu = win32::parse_menu_template(nested);
    ASSERT_FALSE(menu.ok());
    // The text matters: these bytes also stop without an end mark and would be refused for that,
    // so only the message proves that the depth limit came first.
    EXPECT_EQ(menu.error().what, "menus nested too deep");
}

} // namespace
