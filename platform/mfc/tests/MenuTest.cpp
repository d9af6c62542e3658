/*
 * Checks the CMenu wrapper and the way a popup is brought up to date as it opens. The fixture's
 * window tracks a popup, its update handlers set each item through CCmdUI, and the test menu
 * backing calls back while the popup is open, where the items are copied and the popup is
 * dismissed. The tests then compare the copies with the window's fields. The last tests work on
 * menus without a window and follow who owns and destroys a handle.
 */
#include <afxwin.h>

#include "win32/user32/tests/TestMenuBacking.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using user32_test::TestMenuBacking;

// The ids of data/Dialogs.rc.
constexpr UINT IDR_VOLUME = 300;
constexpr UINT ID_VOLUME_MOUNT = 3001;
constexpr UINT ID_VOLUME_DISMOUNT = 3002;
constexpr UINT ID_VOLUME_WIPE_CACHE = 3003;

constexpr UINT ID_VIEW_TOOLBAR = 3101;
constexpr UINT ID_VIEW_LARGE = 3102;
constexpr UINT ID_VIEW_SMALL = 3103;
// Appears in no entry of the message map below, so it stands for a command without a handler.
constexpr UINT ID_TOOLS_NOBODY = 3104;
constexpr UINT ID_TOOLS_REMOVED = 3105;
constexpr UINT ID_TOOLS_AFTER = 3106;
// In the range from 0xF000 up that Windows keeps for system commands, which automatic greying must
// leave alone.
constexpr UINT SC_CLOSE_COMMAND = 0xF060;

class CVolumeWnd : public CWnd {
public:
    // This and the next two fields are what the update handlers report. They are read at each
    // opening, so a change needs no call to take effect.
    BOOL mounted = FALSE;
    bool large_icons = true;
    int cache_entries = 3;
    int after_updates = 0;

protected:
    // Empty on purpose: that the command has a handler is enough for automatic enabling to keep
    // its item usable.
    afx_msg void OnMount() {}
    afx_msg void OnWipeCache() {}
    // Dismount has an update handler but no command handler, so this call alone decides how its
    // item looks.
    afx_msg void OnUpdateDismount(CCmdUI *pCmdUI) { pCmdUI->Enable(mounted); }
    afx_msg void OnUpdateWipeCache(CCmdUI *pCmdUI)
    {
        // Changes only the text, for instance to "&Wipe Cache (3)". As Enable isn't called, the
        // item's state still comes from whether the command has a handler.
        pCmdUI->SetText(("&Wipe Cache (" + std::to_string(cache_entries) + ")").c_str());
    }
    afx_msg void OnUpdateToolbar(CCmdUI *pCmdUI)
    {
        // The view commands have no command handler, so without this call automatic enabling would
        // grey them.
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(1);
    }
    afx_msg void OnUpdateViewLarge(CCmdUI *pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        // Unlike SetCheck, this marks the item with a dot. The two view handlers pass opposite
        // values, so one of the pair has the dot.
        pCmdUI->SetRadio(large_icons);
    }
    afx_msg void OnUpdateViewSmall(CCmdUI *pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetRadio(!large_icons);
    }
    // Takes its own item out of the menu, as a handler may; the walk must still reach the next.
    afx_msg void OnUpdateRemoved(CCmdUI *pCmdUI)
    {
        // Every later item moves down one position, so a walk that simply counted on would skip
        // the next.
        pCmdUI->m_pMenu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
    }
    afx_msg void OnUpdateAfter(CCmdUI *pCmdUI)
    {
        // Counted so the test can tell that the item was visited once, neither skipped nor visited
        // twice.
        ++after_updates;
        pCmdUI->Enable(FALSE);
    }
    DECLARE_MESSAGE_MAP()
};

// The class has no handler of its own for ON_WM_INITMENUPOPUP; the entry uses the inherited one,
// which runs the update handlers before the popup shows.
BEGIN_MESSAGE_MAP(CVolumeWnd, CWnd)
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_VOLUME_MOUNT, OnMount)
ON_COMMAND(ID_VOLUME_WIPE_CACHE, OnWipeCache)
ON_UPDATE_COMMAND_UI(ID_VOLUME_DISMOUNT, OnUpdateDismount)
ON_UPDATE_COMMAND_UI(ID_VOLUME_WIPE_CACHE, OnUpdateWipeCache)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateToolbar)
ON_UPDATE_COMMAND_UI(ID_VIEW_LARGE, OnUpdateViewLarge)
ON_UPDATE_COMMAND_UI(ID_VIEW_SMALL, OnUpdateViewSmall)
ON_UPDATE_COMMAND_UI(ID_TOOLS_REMOVED, OnUpdateRemoved)
ON_UPDATE_COMMAND_UI(ID_TOOLS_AFTER, OnUpdateAfter)
END_MESSAGE_MAP()

// An item as a person sees it while the popup is open.
struct Shown {
    // The check mark is a bit in the state, while the choice of a dot instead of a tick is a bit
    // in the type, so both are kept.
    UINT state = 0;
    UINT type = 0;
    std::string text;
};

// Items are keyed by command id, so of two with the same id the later one stays, and separators
// share one entry. Popups inside the menu are not entered.
std::map<UINT, Shown> items_of(HMENU menu)
{
    std::map<UINT, Shown> shown;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        // Cleared for each item, so one without text, such as a separator, doesn't keep the text
        // of the item before.
        char text[64] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof(text);
        GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
        shown[info.wID] = {info.fState, info.fType, text};
    }
    return shown;
}

bool grayed(const Shown &item)
{
    return (item.state & MFS_GRAYED) != 0;
}

class MenuUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateEx(0, nullptr, "Korvana", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        // Asks for items without any handler to be greyed; tests that want the opposite turn it
        // off themselves.
        window.m_bAutoMenuEnable = TRUE;
        // Runs while the popup is open, after the update handlers have had their turn. The items
        // are copied first, and then the popup is dismissed so that TrackPopupMenu can return.
        menus.on_open = [this](HMENU menu, const win32::ui::PopupPlace &) {
            seen = items_of(menu);
            user32_test::dismiss(menu);
        };
    }
    void TearDown() override
    {
        // The window goes first, then the temporary CMenu objects made for handles during the
        // test.
        window.DestroyWindow();
        CWnd::DeleteTempMap();
    }

    // TPM_RETURNCMD makes a choice the call's result instead of a command sent to the window. The
    // tests look at seen and ignore the result.
    void open(const CMenu &popup) { popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &window); }

    TestMenuBacking menus;
    CVolumeWnd window;
    // Replaced at each opening. Reading an id that isn't there adds a blank entry, so absence has
    // to be checked with count().
    std::map<UINT, Shown> seen;
};

TEST_F(MenuUpdate, AnOpeningPopupShowsWhatTheUpdateHandlersSay)
{
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_VOLUME));
    // A temporary object that MFC owns; it must not be deleted here, and it is good until the
    // temporary map is cleared.
    CMenu *volume = bar.GetSubMenu(0);
    ASSERT_NE(volume, nullptr);

    open(*volume);
    EXPECT_FALSE(grayed(seen[ID_VOLUME_MOUNT])) << "a command with a handler";
    EXPECT_TRUE(grayed(seen[ID_VOLUME_DISMOUNT])) << "its handler said no";
    EXPECT_EQ(seen[ID_VOLUME_WIPE_CACHE].text, "&Wipe Cache (3)");
    EXPECT_FALSE(grayed(seen[ID_VOLUME_WIPE_CACHE])) << "the text changed, the command is handled";

    // The window's fields change but the menu isn't touched, so the new look can only come from
    // asking the handlers again.
    window.mounted = TRUE;
    window.cache_entries = 0;
    open(*volume);
    EXPECT_FALSE(grayed(seen[ID_VOLUME_DISMOUNT])) << "the same popup asks again each time";
    EXPECT_EQ(seen[ID_VOLUME_WIPE_CACHE].text, "&Wipe Cache (0)");
}

TEST_F(MenuUpdate, ChecksAndRadioDotsFollowTheHandlers)
{
    CMenu view;
    ASSERT_TRUE(view.CreatePopupMenu());
    view.AppendMenu(MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar");
    view.AppendMenu(MF_SEPARATOR);
    view.AppendMenu(MF_STRING, ID_VIEW_LARGE, "&Large Icons");
    view.AppendMenu(MF_STRING, ID_VIEW_SMALL, "&Small Icons");

    open(view);
    EXPECT_TRUE(seen[ID_VIEW_TOOLBAR].state & MFS_CHECKED);
    // A plain check must not turn into a radio dot.
    EXPECT_FALSE(seen[ID_VIEW_TOOLBAR].type & MFT_RADIOCHECK);
    EXPECT_TRUE(seen[ID_VIEW_LARGE].state & MFS_CHECKED);
    EXPECT_TRUE(seen[ID_VIEW_LARGE].type & MFT_RADIOCHECK);
    EXPECT_FALSE(seen[ID_VIEW_SMALL].state & MFS_CHECKED);

    window.large_icons = false;
    open(view);
    EXPECT_FALSE(seen[ID_VIEW_LARGE].state & MFS_CHECKED);
    EXPECT_TRUE(seen[ID_VIEW_SMALL].state & MFS_CHECKED);
    EXPECT_TRUE(seen[ID_VIEW_SMALL].type & MFT_RADIOCHECK);
    // Setting the dot changes the item's type, and its text has to survive that.
    EXPECT_EQ(seen[ID_VIEW_SMALL].text, "&Small Icons");
}

TEST_F(MenuUpdate, ItemsNobodyHandlesAreGrayedOnlyWhenTheWindowAsksForIt)
{
    CMenu submenu;
    ASSERT_TRUE(submenu.CreatePopupMenu());
    // The same id as the item in the outer menu. Only the outer one is copied to seen, so the
    // checks below are about "&Unhandled".
    submenu.AppendMenu(MF_STRING, ID_TOOLS_NOBODY, "&Nothing");
    CMenu tools;
    ASSERT_TRUE(tools.CreatePopupMenu());
    tools.AppendMenu(MF_STRING, ID_TOOLS_NOBODY, "&Unhandled");
    tools.AppendMenu(MF_STRING, SC_CLOSE_COMMAND, "&Close");
    // Once appended, the popup belongs to the outer menu and is destroyed with it. Detach keeps
    // the CMenu from destroying it as well.
    tools.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.Detach()), "&More");

    open(tools);
    EXPECT_TRUE(grayed(seen[ID_TOOLS_NOBODY]));
    EXPECT_FALSE(grayed(seen[SC_CLOSE_COMMAND])) << "system commands are not the route's";
    EXPECT_EQ(tools.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED, 0u) << "a popup's item stays as it is";

    // Grey stays on an item between openings. It is cleared by hand, so that the next opening
    // shows whether it would be set again.
    tools.EnableMenuItem(ID_TOOLS_NOBODY, MF_ENABLED);
    window.m_bAutoMenuEnable = FALSE;
    open(tools);
    EXPECT_FALSE(grayed(seen[ID_TOOLS_NOBODY]));
}

TEST_F(MenuUpdate, AHandlerThatRemovesItsItemLeavesTheRestOfTheWalk)
{
    CMenu tools;
    ASSERT_TRUE(tools.CreatePopupMenu());
    tools.AppendMenu(MF_STRING, ID_VOLUME_MOUNT, "&Mount");
    tools.AppendMenu(MF_STRING, ID_TOOLS_REMOVED, "&Going");
    tools.AppendMenu(MF_STRING, ID_TOOLS_AFTER, "&After");

    // The middle item, at position 1, is deleted during the walk, and "&After" moves from position
    // 2 to 1. It must still be updated.
    open(tools);
    EXPECT_EQ(tools.GetMenuItemCount(), 2);
    // Uses count() because indexing would create the entry.
    EXPECT_EQ(seen.count(ID_TOOLS_REMOVED), 0u);
    EXPECT_EQ(window.after_updates, 1);
    EXPECT_TRUE(grayed(seen[ID_TOOLS_AFTER]));
}

TEST(Menu, AnObjectOwnsTheMenuItMadeButNotOneItWasOnlyLent)
{
    HMENU made = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        made = menu.m_hMenu;
        // An object that made its menu is registered for the handle, so the lookup gives back the
        // object itself and no temporary.
        EXPECT_EQ(CMenu::FromHandle(made), &menu);
    }
    EXPECT_FALSE(IsMenu(made));

    HMENU lent = CreatePopupMenu();
    CMenu *temporary = CMenu::FromHandle(lent);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hMenu, lent);
    // Deletes the temporary object but not the menu it was lent; the pointer is not used after
    // this.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsMenu(lent));

    CMenu attached;
    ASSERT_TRUE(attached.Attach(lent));
    // Refused, because the object already holds a menu.
    EXPECT_FALSE(attached.Attach(lent));
    EXPECT_EQ(attached.Detach(), lent);
    EXPECT_TRUE(IsMenu(lent));
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    // After Detach no object owns the menu, so it is destroyed by hand.
    DestroyMenu(lent);
}

TEST(Menu, ItemsAreAddedChangedCheckedAndTakenOut)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_VIEW_LARGE, "&Large"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_VIEW_SMALL, "&Small"));
    ASSERT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar"));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), ID_VIEW_TOOLBAR);

    // The item is found by its old id and given its new id and text; here the id stays the same.
    ASSERT_TRUE(menu.ModifyMenu(ID_VIEW_TOOLBAR, MF_BYCOMMAND | MF_STRING, ID_VIEW_TOOLBAR, "Tool &Bar"));
    CString text;
    // Returns the length in characters, with the ampersand counted: "Tool &Bar" has 9.
    EXPECT_EQ(menu.GetMenuString(0, text, MF_BYPOSITION), 9);
    EXPECT_STREQ(text, "Tool &Bar");

    // Returns the state before the call, so the two calls answer enabled and then greyed. An id
    // that isn't in the menu gives -1.
    EXPECT_EQ(menu.EnableMenuItem(ID_VIEW_TOOLBAR, MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_EQ(menu.EnableMenuItem(ID_VIEW_TOOLBAR, MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(menu.EnableMenuItem(4711, MF_ENABLED), static_cast<UINT>(-1));
    EXPECT_EQ(menu.CheckMenuItem(ID_VIEW_TOOLBAR, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(menu.GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));

    // Takes first, last and chosen item of the group, and clears the others in the range while it
    // marks the chosen one.
    ASSERT_TRUE(menu.CheckMenuRadioItem(ID_VIEW_LARGE, ID_VIEW_SMALL, ID_VIEW_SMALL, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuState(ID_VIEW_LARGE, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(menu.GetMenuState(ID_VIEW_SMALL, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    ASSERT_TRUE(menu.SetDefaultItem(ID_VIEW_LARGE));
    EXPECT_EQ(menu.GetDefaultItem(0), ID_VIEW_LARGE);
    // TRUE asks for the position instead of the id. Large moved to position 1 when Toolbar was
    // inserted before it.
    EXPECT_EQ(menu.GetDefaultItem(0, TRUE), 1u);

    CBitmap checked, unchecked, picture;
    ASSERT_TRUE(checked.CreateBitmap(13, 13, 1, 32, nullptr));
    ASSERT_TRUE(unchecked.CreateBitmap(13, 13, 1, 32, nullptr));
    ASSERT_TRUE(picture.CreateBitmap(16, 16, 1, 32, nullptr));
    // The unchecked picture comes first here, while the structure read back below names each one,
    // so swapped arguments would be noticed.
    ASSERT_TRUE(menu.SetMenuItemBitmaps(ID_VIEW_LARGE, MF_BYCOMMAND, &unchecked, &checked));
    MENUITEMINFOA marks{};
    marks.cbSize = sizeof(marks);
    marks.fMask = MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfoA(menu, ID_VIEW_LARGE, FALSE, &marks));
    EXPECT_EQ(marks.hbmpChecked, static_cast<HBITMAP>(checked.m_hObject));
    EXPECT_EQ(marks.hbmpUnchecked, static_cast<HBITMAP>(unchecked.m_hObject));
    // A bitmap takes the place of the text, and the item reads back as of bitmap type with the
    // same handle.
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_TOOLS_NOBODY, &picture));
    MENUITEMINFOA shown{};
    shown.cbSize = sizeof(shown);
    shown.fMask = MIIM_FTYPE | MIIM_BITMAP;
    ASSERT_TRUE(GetMenuItemInfoA(menu, ID_TOOLS_NOBODY, FALSE, &shown));
    EXPECT_TRUE(shown.fType & MFT_BITMAP);
    EXPECT_EQ(shown.hbmpItem, static_cast<HBITMAP>(picture.m_hObject));
    // Leaves three items, so the popup added next is at position 3.
    ASSERT_TRUE(menu.DeleteMenu(ID_TOOLS_NOBODY, MF_BYCOMMAND));

    CMenu inner;
    ASSERT_TRUE(inner.CreatePopupMenu());
    HMENU inner_handle = inner.Detach();
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner_handle), "&More"));
    EXPECT_EQ(menu.GetSubMenu(3)->m_hMenu, inner_handle);
    ASSERT_TRUE(menu.RemoveMenu(3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(inner_handle)) << "RemoveMenu leaves the popup to its caller";
    // The popup that RemoveMenu left alive is added a second time, so that DeleteMenu can be
    // compared on the same handle.
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner_handle), "&More"));
    ASSERT_TRUE(menu.DeleteMenu(3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(inner_handle)) << "DeleteMenu destroys it";
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    // GetSubMenu made a temporary object for the popup, which is cleared here.
    CWnd::DeleteTempMap();
}

} // namespace
