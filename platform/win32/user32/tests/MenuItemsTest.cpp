// Menus loaded from the test script's MENU and MENUEX templates, and the calls that read and
// change their items.
#include "ModelFixture.h"
#include "data/MenuIds.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace user32_test {
namespace {

// Loads a menu tree from resources, changes it through the menu calls, and reads it back through
// other handles or lookups. The fixture holds the root and three popups below it; they are live
// parts of one tree, so a change made by command through the root shows up in the popup that holds
// the item. Only the root is destroyed at the end, because its popups go with it. Tests that load
// or build a menu outside that tree must destroy it or attach it. The constant is -1 as the calls
// returning UINT give it, for "no such item" or "no command".
constexpr UINT absent = static_cast<UINT>(-1);

class LoadedMenu : public ::testing::Test {
protected:
    // The icons popup is reached through view, so checking the last handle covers the one before
    // it.
    void SetUp() override
    {
        menu = LoadMenuA(nullptr, MAKEINTRESOURCE(IDR_MAIN));
        ASSERT_NE(menu, nullptr);
        file = GetSubMenu(menu, 0);
        view = GetSubMenu(menu, 1);
        icons = GetSubMenu(view, 3);
        ASSERT_NE(icons, nullptr);
    }
    void TearDown() override
    {
        // One test destroys the root itself, and destroying it twice would fail.
        if (IsMenu(menu))
            DestroyMenu(menu);
    }

    // The buffer is zeroed first, so a missing item gives an empty string. Texts longer than 63
    // characters would be cut.
    static std::string text_of(HMENU menu, UINT item, UINT flags)
    {
        char text[64] = {};
        GetMenuStringA(menu, item, text, sizeof text, flags);
        return text;
    }

    HMENU menu = nullptr;
    HMENU file = nullptr;
    HMENU view = nullptr;
    HMENU icons = nullptr;
};

// Looks items up both by position and by command. ID_SAVE and ID_SHOW_BAR are asked for through
// the root, which has to search its popups for them.
TEST_F(LoadedMenu, ClassicTemplateGivesPopupsSeparatorsAndStates)
{
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(text_of(menu, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(text_of(file, ID_OPEN, MF_BYCOMMAND), "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuItemID(file, 0), ID_OPEN);
    EXPECT_EQ(GetMenuItemID(menu, 0), absent) << "a popup has no command";
    EXPECT_EQ(GetMenuItemID(file, 2), 0u) << "a separator";
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(menu, ID_SAVE, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, ID_SHOW_BAR, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, ID_ABOUT, MF_BYCOMMAND), static_cast<UINT>(MF_HELP));
    // A popup's state carries its item count in the high byte.
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), (4u << 8) | MF_POPUP);
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);
}

// Uses the extended template, which can give types and states such as radio checks and a default
// item directly.
TEST(ExtendedMenu, MenuexTemplateGivesTypesStatesAndDefault)
{
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCE(IDR_EXTENDED));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    // The mask stays set for both reads below; each call fills in only the fields it names.
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoA(popup, 0, TRUE, &info));
    EXPECT_EQ(info.wID, ID_EX_FIRST);
    EXPECT_EQ(info.fType, static_cast<UINT>(MFT_RADIOCHECK));
    EXPECT_EQ(info.fState, static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT));
    ASSERT_TRUE(GetMenuItemInfoA(popup, 1, TRUE, &info));
    EXPECT_EQ(info.fType, static_cast<UINT>(MFT_SEPARATOR));
    // MFS_GRAYED has both the grayed and the disabled bit, unlike the single MF_GRAYED bit the
    // classic template gives.
    EXPECT_EQ(GetMenuState(popup, ID_EX_SECOND, MF_BYCOMMAND), static_cast<UINT>(MFS_GRAYED));
    // FALSE asks for the default item's command and TRUE for its position, which is 0 here.
    EXPECT_EQ(GetMenuDefaultItem(popup, FALSE, 0), ID_EX_FIRST);
    EXPECT_EQ(GetMenuDefaultItem(popup, TRUE, 0), 0u);
    EXPECT_TRUE(DestroyMenu(menu));
}

// Each call answers the state the item had before it; by command the search goes into the
// submenus of the menu given.
TEST_F(LoadedMenu, EnableAndCheckAnswerThePreviousState)
{
    // ID_SAVE goes from grayed to enabled, to disabled, to grayed. The third call reaches the same
    // item as position 1 of File.
    EXPECT_EQ(EnableMenuItem(menu, ID_SAVE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, ID_SAVE, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(file, 1, MF_BYPOSITION | MF_GRAYED), MF_DISABLED);
    // Graying replaced the disabled state and did not add to it.
    EXPECT_EQ(GetMenuState(file, ID_SAVE, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, ID_LARGE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED) << "two levels down";
    EXPECT_EQ(GetMenuState(icons, 0, MF_BYPOSITION), static_cast<UINT>(MF_GRAYED));

    EXPECT_EQ(CheckMenuItem(menu, ID_SHOW_BAR, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, ID_SHOW_BAR, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(file, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, ID_OPEN, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
}

// First ID_SMALL is checked within the range of commands, then position 2, which is ID_LIST. The
// second call must clear the first mark by itself.
TEST_F(LoadedMenu, RadioCheckKeepsOneItemOfTheRangeChecked)
{
    ASSERT_TRUE(CheckMenuRadioItem(menu, ID_LARGE, ID_LIST, ID_SMALL, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(icons, ID_SMALL, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    ASSERT_TRUE(CheckMenuRadioItem(icons, 0, 2, 2, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(icons, ID_SMALL, MF_BYCOMMAND), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(icons, ID_LIST, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(icons, ID_LIST, FALSE, &info));
    // The call also turns the checked item into a radio item, so that it shows a bullet instead of
    // a tick.
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    // Position 7 lies outside the range 0 to 2, so the call is refused.
    EXPECT_FALSE(CheckMenuRadioItem(icons, 0, 2, 7, MF_BYPOSITION));
}

// Position 3 is ID_EXIT, and making it the default takes the mark from ID_OPEN. ID_SAVE is grayed,
// so as the default it is reported only with GMDI_USEDISABLED. Setting -1 removes the default
// altogether.
TEST_F(LoadedMenu, DefaultItemIsOneAtATimeAndSkipsDisabledUnlessAsked)
{
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), absent);
    ASSERT_TRUE(SetMenuDefaultItem(file, ID_OPEN, FALSE));
    ASSERT_TRUE(SetMenuDefaultItem(file, 3, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), ID_EXIT);
    EXPECT_EQ(GetMenuState(file, ID_OPEN, MF_BYCOMMAND) & MF_DEFAULT, 0u);
    ASSERT_TRUE(SetMenuDefaultItem(file, ID_SAVE, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), absent) << "the default is grayed";
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, GMDI_USEDISABLED), ID_SAVE);
    ASSERT_TRUE(SetMenuDefaultItem(file, absent, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(file, TRUE, GMDI_USEDISABLED), absent);
}

TEST_F(LoadedMenu, ItemInfoGoesInAndComesBackWithTheTextCutToTheBuffer)
{
    MENUITEMINFOA added{};
    added.cbSize = sizeof added;
    added.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    added.wID = 300;
    added.fState = MFS_CHECKED;
    added.dwItemData = 0x1234;
    // The field is not const because the same record is also used for reading; the cast is needed
    // to pass a literal.
    added.dwTypeData = const_cast<LPSTR>("&Properties");
    // FALSE means that ID_EXIT is a command. The new item takes its position, 3, and Exit moves to
    // 4.
    ASSERT_TRUE(InsertMenuItemA(file, ID_EXIT, FALSE, &added));
    EXPECT_EQ(GetMenuItemID(file, 3), 300u) << "inserted before the item named";

    char text[5] = {};
    MENUITEMINFOA read{};
    read.cbSize = sizeof read;
    read.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    read.dwTypeData = text;
    // On the way in, cch is the buffer's size, terminator included, so four characters fit. On the
    // way out it is the full length of the text, 11 for "&Properties", which tells a caller how
    // much room to provide.
    read.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 300, FALSE, &read));
    EXPECT_STREQ(text, "&Pro");
    EXPECT_EQ(read.cch, 11u);
    EXPECT_EQ(read.fState, static_cast<UINT>(MFS_CHECKED));
    EXPECT_EQ(read.dwItemData, 0x1234u);

    MENUITEMINFOA renamed{};
    renamed.cbSize = sizeof renamed;
    // With only the text in the mask, the item's id, state and data are left alone, though the
    // record holds zeros for them.
    renamed.fMask = MIIM_STRING;
    renamed.dwTypeData = const_cast<LPSTR>("P&references");
    ASSERT_TRUE(SetMenuItemInfoA(file, 3, TRUE, &renamed));
    EXPECT_EQ(text_of(file, 300, MF_BYCOMMAND), "P&references");
    EXPECT_EQ(GetMenuState(file, 300, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED)) << "only the text changed";
}

// The size tells the call which layout the caller was built with. An unknown larger size is
// refused; the older layout, which stops before hbmpItem, is still accepted.
TEST_F(LoadedMenu, RecordsOfAnotherSizeAreRefused)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info + 4;
    info.fMask = MIIM_ID;
    SetLastError(0);
    EXPECT_FALSE(GetMenuItemInfoA(file, 0, TRUE, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    info.cbSize = offsetof(MENUITEMINFOA, hbmpItem);
    EXPECT_TRUE(GetMenuItemInfoA(file, 0, TRUE, &info)) << "the record of before hbmpItem";
    EXPECT_EQ(info.wID, ID_OPEN);
}

TEST_F(LoadedMenu, BuiltItemsInsertAppendModifyRemoveAndDelete)
{
    HMENU extra = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(extra, MF_STRING, 400, "&One"));
    // Inserted at 0, "&Zero" comes before "&One". Position 99 is past the end, so the separator is
    // appended, giving three items.
    ASSERT_TRUE(InsertMenuA(extra, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 401, "&Zero"));
    ASSERT_TRUE(InsertMenuA(extra, 99, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    // With MF_POPUP the id argument carries the popup's handle, and the popup then belongs to the
    // menu.
    ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(extra), "&Extra"));
    EXPECT_EQ(GetMenuItemCount(extra), 3);
    EXPECT_EQ(GetSubMenu(menu, 3), extra);
    EXPECT_EQ(GetMenuState(menu, 401, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(extra, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));

    // Found through the root although the item sits in the popup. The new id replaces the old one,
    // so 400 can no longer be found.
    ASSERT_TRUE(ModifyMenuA(menu, 400, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 402, "&Two"));
    EXPECT_EQ(text_of(extra, 402, MF_BYCOMMAND), "&Two");
    EXPECT_EQ(GetMenuState(extra, 400, MF_BYCOMMAND), absent);

    // RemoveMenu leaves the popup to its caller; DeleteMenu destroys it.
    ASSERT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(extra));
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    // Attached again so that DeleteMenu has a popup to destroy; this also leaves nothing for the
    // test to free.
    ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(extra), "&Extra"));
    ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(extra));
}

// The model keeps bitmap handles as given; drawing them is the backing's.
TEST_F(LoadedMenu, BitmapsAreKeptPerItem)
{
    // Nothing is drawn here, so the handles need not be real bitmaps. They differ so that a mix-up
    // would show.
    auto checked = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x5000));
    auto unchecked = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x5004));
    auto picture = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x5008));
    // The unchecked bitmap comes before the checked one in this call.
    ASSERT_TRUE(SetMenuItemBitmaps(menu, ID_SHOW_BAR, MF_BYCOMMAND, unchecked, checked));
    ASSERT_TRUE(AppendMenuA(file, MF_BITMAP, 301, reinterpret_cast<LPCSTR>(picture)));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfoA(menu, ID_SHOW_BAR, FALSE, &info));
    EXPECT_EQ(info.hbmpChecked, checked);
    EXPECT_EQ(info.hbmpUnchecked, unchecked);
    // The two flags return the bitmap in different fields: MIIM_TYPE in dwTypeData, MIIM_BITMAP in
    // hbmpItem. Asking for both checks that they agree.
    info.fMask = MIIM_TYPE | MIIM_BITMAP;
    ASSERT_TRUE(GetMenuItemInfoA(file, 301, FALSE, &info));
    EXPECT_EQ(info.fType, static_cast<UINT>(MFT_BITMAP));
    EXPECT_EQ(reinterpret_cast<HBITMAP>(info.dwTypeData), picture);
    EXPECT_EQ(info.hbmpItem, picture);
    EXPECT_FALSE(SetMenuItemBitmaps(menu, 999, MF_BYCOMMAND, unchecked, checked));
}

// The icons popup is two levels down, so destruction has to go through the whole tree and not just
// the root's own items.
TEST_F(LoadedMenu, DestroyingAMenuDestroysItsPopups)
{
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(icons));
}

// Bad handles and missing items fail with the documented answers and never touch memory.
TEST_F(LoadedMenu, BadHandlesAndPositionsFailCleanly)
{
    HMENU gone = CreatePopupMenu();
    ASSERT_TRUE(DestroyMenu(gone));
    char text[8] = {};
    // The tested call runs while the arguments are evaluated, so the error read inside is the one
    // it left. Clearing it afterwards keeps an old error from satisfying the next check.
    auto check = [&](const char *call, long long answer, long long expected, DWORD error) {
        SCOPED_TRACE(call);
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(GetLastError(), error);
        SetLastError(0);
    };
    SetLastError(0);
    check("DestroyMenu", DestroyMenu(gone), FALSE, ERROR_INVALID_MENU_HANDLE);
    check("GetMenuItemCount", GetMenuItemCount(gone), -1, ERROR_INVALID_MENU_HANDLE);
    check("EnableMenuItem", EnableMenuItem(gone, 0, MF_BYPOSITION), -1, ERROR_INVALID_MENU_HANDLE);
    // Cast to int so that an unsigned 0xFFFFFFFF widens to -1 and not to 4294967295.
    check("CheckMenuItem", static_cast<int>(CheckMenuItem(gone, 0, MF_BYPOSITION)), -1, ERROR_INVALID_MENU_HANDLE);
    check("GetMenuState", static_cast<int>(GetMenuState(gone, 0, MF_BYPOSITION)), -1, ERROR_INVALID_MENU_HANDLE);
    check("AppendMenuA", AppendMenuA(gone, MF_STRING, 1, "x"), FALSE, ERROR_INVALID_MENU_HANDLE);
    check("GetMenuStringA", GetMenuStringA(gone, 0, text, sizeof text, MF_BYPOSITION), 0, ERROR_INVALID_MENU_HANDLE);
    check("SetMenuDefaultItem", SetMenuDefaultItem(gone, 0, TRUE), FALSE, ERROR_INVALID_MENU_HANDLE);
    check("GetSubMenu", GetSubMenu(gone, 0) != nullptr, 0, ERROR_INVALID_MENU_HANDLE);
    // The menu being added to is valid here; it is the popup's handle that makes the call fail.
    check("AppendMenuA of a gone popup", AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "x"), FALSE,
          ERROR_INVALID_MENU_HANDLE);
    // File has four items, so position 9 is missing while the handle is good, which gives a
    // different error from the calls above.
    check("EnableMenuItem past the end", EnableMenuItem(file, 9, MF_BYPOSITION), -1, ERROR_MENU_ITEM_NOT_FOUND);
    check("CheckMenuItem of no command", static_cast<int>(CheckMenuItem(menu, 999, MF_BYCOMMAND)), -1,
          ERROR_MENU_ITEM_NOT_FOUND);
    check("GetMenuItemID past the end", static_cast<int>(GetMenuItemID(file, 9)), -1, ERROR_MENU_ITEM_NOT_FOUND);
    check("DeleteMenu past the end", DeleteMenu(file, 9, MF_BYPOSITION), FALSE, ERROR_MENU_ITEM_NOT_FOUND);
    check("LoadMenuA of no menu", LoadMenuA(nullptr, MAKEINTRESOURCE(77)) != nullptr, 0,
          ERROR_RESOURCE_NAME_NOT_FOUND);
}

// Reads templates straight from memory. The first word is the version, and 7 is neither the
// classic 0 nor the extended 1, so no menu is made.
TEST(MenuTemplateInMemory, BrokenBytesGiveNoMenu)
{
    const WORD unknown_version[] = {7, 0, 0, 0};
    SetLastError(0);
    EXPECT_EQ(LoadMenuIndirectA(unknown_version), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    // A classic header, one item that ends the menu: MF_END, id 5, "A".
    const WORD one_item[] = {0, 0, MF_END, 5, 'A', 0};
    // Template text is UTF-16 even for the A call, so 'A' takes a whole WORD and the last 0 ends
    // the string.
    HMENU menu = LoadMenuIndirectA(one_item);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemID(menu, 0), 5u);
    EXPECT_TRUE(DestroyMenu(menu));
}

} // namespace
} // namespace user32_test
