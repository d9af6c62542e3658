// The frame demonstration driven as a person drives it: its menus, toolbar and status bar, the
// tree's refused folder, the list's header that sorts and hides, the four-page wizard that keeps
// a person on a page, and the open-file dialog and folder browser opened from the menu.
#include "FrameDemoFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace framedemo_test {
namespace {

// The list copies the cell's text into the local buffer, cut to 127 characters and the closing
// null. The buffer starts zeroed, so a cell that yields nothing reads as an empty string.
std::string item_text(HWND list, int item, int sub_item = 0)
{
    char text[128] = {};
    LVITEMA asked{};
    asked.iSubItem = sub_item;
    asked.pszText = text;
    asked.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&asked));
    return text;
}

// Reads part 0, the pane where the prompts appear. The message carries no buffer size, so the text
// must fit in 255 characters and its null.
std::string status_text(HWND status)
{
    char text[256] = {};
    SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// The rectangle is in the header's own client coordinates; centre_in turns it into a point of the
// main window, which the driver's clicks take.
RECT heading_rect(HWND header, int column)
{
    RECT rect{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

// The size column's largest value among the thousand rows, and the name of its row.
std::string largest_file()
{
    // Starting below zero lets row 0, whose size is 0, count as a candidate.
    int largest = -1, row_of = 0;
    // Repeats the formula of CListPane::FillFiles, so the two must change together. Row 12 gives
    // 95028, while row 13 gives 102947, which wraps to 2947. No two of the thousand rows share a
    // size, since 7919 has no factor in common with 100000, so the largest is a single row.
    for (int row = 0; row < framedemo::file_rows; ++row)
        if ((row * 7919) % 100000 > largest) {
            largest = (row * 7919) % 100000;
            row_of = row;
        }
    char name[32];
    // Names count from one: row 0 is file0001.kv, and every fourth row from there has the kv
    // ending.
    std::snprintf(name, sizeof name, "file%04d.%s", row_of + 1, row_of % 4 == 0 ? "kv" : "dat");
    return name;
}

TEST_F(FrameDemoTest, TheListsHeaderSortsByItsHeadingsAndItsMenuHidesAColumn)
{
    // Made before the program runs and destroyed after it ends, so the watch stands in front of
    // the menus for the whole of drive.
    PopupWatch popups;
    drive([&] {
        HWND list = frame->m_listPane.m_list.GetSafeHwnd();
        HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
        EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), framedemo::file_rows);
        // Column 1 is Size. Row 0 has size 0 * 7919 = 0, so the first click, sorting upwards, must
        // bring file0001.kv to the top.
        ASSERT_TRUE(driver.click_at(main, centre_in(header, heading_rect(header, 1), main)));
        EXPECT_EQ(item_text(list, 0), "file0001.kv") << "the smallest size first";
        EXPECT_EQ(item_text(list, 0, 1), "0");
        ASSERT_TRUE(driver.click_at(main, centre_in(header, heading_rect(header, 1), main)));
        EXPECT_EQ(item_text(list, 0), largest_file()) << "the second click turns the order round";

        // The header's context menu: one item a column, the third the Type column.
        ASSERT_TRUE(driver.right_click_at(main, centre_in(header, heading_rect(header, 0), main)));
        ASSERT_TRUE(popups.pick(main, 2, driver));
        // Checks both the control's own record of the column and the native list, where a hidden
        // column has width 0.
        EXPECT_FALSE(frame->m_listPane.m_list.IsColumnVisible(2));
        EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), 0);
    });
}

TEST_F(FrameDemoTest, TheTreeOpensAFolderByKeyAndKeepsTheLockedOneShut)
{
    drive([&] {
        CTreeCtrl &tree = frame->m_treePane.m_tree;
        HTREEITEM drive_c = tree.GetRootItem();
        HTREEITEM documents = tree.GetChildItem(drive_c);
        // FillFolders marks just the first drive's Private folder. That drive is expanded at the
        // start, so the item is on screen and can be clicked.
        HTREEITEM locked = frame->m_treePane.m_hLocked;
        ASSERT_NE(locked, nullptr);
        for (HTREEITEM item : {documents, locked}) {
            // TVM_GETITEMRECT takes the item in the rectangle it fills.
            RECT rect{};
            std::memcpy(&rect, &item, sizeof item);
            // TRUE asks for the rectangle of the item's text alone, so the click lands on the
            // label and selects the item.
            SendMessageA(tree.GetSafeHwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
            ASSERT_TRUE(driver.click_at(main, centre_in(tree.GetSafeHwnd(), rect, main)));
            // Right expands the selected item if it is closed. It is pressed once per item,
            // because on an open folder it would move the selection to the first child.
            ASSERT_TRUE(driver.press(main, "Right"));
        }
        EXPECT_NE(tree.GetItemState(documents, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        EXPECT_EQ(tree.GetItemState(locked, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        // One refusal comes from the locked folder; expanding Documents, or the drive at the
        // start, does not count.
        EXPECT_EQ(frame->m_treePane.m_nRefusals, 1);
        EXPECT_EQ(tree.GetSelectedItem(), locked);
    });
}

TEST_F(FrameDemoTest, TheToolbarsButtonsShowTheirPromptsInTheStatusBar)
{
    drive([&] {
        HWND toolbar = frame->m_wndToolBar.GetSafeHwnd();
        HWND status = frame->m_wndStatusBar.GetSafeHwnd();
        EXPECT_EQ(status_text(status), "Ready");
        RECT button{};
        // GetItemRect takes a position in the bar, not a command id, and separators count as
        // positions. A button put in before the wizard's would shift the 3.
        frame->m_wndToolBar.GetItemRect(3, &button);
        // Pointing without clicking is enough to bring up the prompt, and no command runs.
        ASSERT_TRUE(driver.point_at(main, centre_in(toolbar, button, main)));
        EXPECT_EQ(status_text(status), "Walk through the four-page wizard");
        frame->m_wndToolBar.GetItemRect(0, &button);
        ASSERT_TRUE(driver.point_at(main, centre_in(toolbar, button, main)));
        EXPECT_EQ(status_text(status), "Open a file of one of the machine's drives");
    });
}

TEST_F(FrameDemoTest, TheWizardKeepsThePersonOnTheTermsUntilTheyAgree)
{
    drive([&] {
        // The menu pick returns only after the wizard closes, so it waits on a second thread while
        // this one works the sheet.
        JoinedThread chooser = pick_menu_beside(driver, main, "&Tools/&Wizard...");
        HWND sheet = window_titled("Frame Demo Wizard");
        ASSERT_NE(sheet, nullptr);
        // Asked afresh each time, since the current page's window changes with every successful
        // Next.
        auto page = [&] { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); };
        auto press_button = [&](int id) {
            ASSERT_TRUE(driver.click(driver.control(sheet, id)));
            // Waits until the sheet is idle again, so that a following page() sees the result of
            // the click.
            ASSERT_TRUE(driver.settle(sheet));
        };
        press_button(ID_WIZNEXT);
        HWND terms = page();
        ASSERT_NE(GetDlgItem(terms, IDC_AGREE), nullptr) << "the terms come second";
        // The box is still clear, so OnWizardNext returns -1 and the same page window must remain
        // current.
        press_button(ID_WIZNEXT);
        EXPECT_EQ(page(), terms) << "Next without agreeing stays";
        ASSERT_TRUE(driver.click(GetDlgItem(terms, IDC_AGREE)));
        press_button(ID_WIZNEXT);
        HWND name = GetDlgItem(page(), IDC_NAME);
        ASSERT_NE(name, nullptr) << "agreed, the name page follows";
        // The click puts the focus in the edit box, where the typed letters then go.
        ASSERT_TRUE(driver.click(name));
        ASSERT_TRUE(driver.type(sheet, "Ada"));
        press_button(ID_WIZNEXT);
        press_button(ID_WIZFINISH);
        // The frame takes the name over on its own thread after the sheet closes, so m_strChosen
        // is read only once the pick has returned and the frame is idle.
        chooser.join();
        ASSERT_TRUE(driver.settle(main));
        EXPECT_FALSE(IsWindow(sheet));
        EXPECT_EQ(std::string(frame->m_strChosen), "Ada");
        EXPECT_EQ(status_text(frame->m_wndStatusBar.GetSafeHwnd()), "Hello, Ada");
    });
}

TEST_F(FrameDemoTest, TheOpenDialogAndTheFolderBrowserOpenFromTheFileMenu)
{
    drive([&] {
        struct Case {
            const char *menu;
            const char *title;
        } cases[] = {{"&File/&Open...", "Open"}, {"&File/&Browse for Folder...", "Browse for Folder"}};
        // Both cases run in one frame, so the first dialog must be gone and its pick joined before
        // the second menu pick begins. The chosen text starts empty, and cancelling must leave it
        // so both times.
        for (const Case &c : cases) {
            JoinedThread chooser = pick_menu_beside(driver, main, c.menu);
            HWND dialog = window_titled(c.title);
            ASSERT_NE(dialog, nullptr) << c.menu;
            EXPECT_FALSE(IsWindowEnabled(main)) << "the dialog is modal: " << c.menu;
            ASSERT_TRUE(driver.press(dialog, "Esc"));
            chooser.join();
            ASSERT_TRUE(driver.settle(main));
            EXPECT_FALSE(IsWindow(dialog)) << c.menu;
            EXPECT_TRUE(IsWindowEnabled(main)) << c.menu;
            EXPECT_EQ(std::string(frame->m_strChosen), "") << "cancelled, nothing was chosen: " << c.menu;
        }
    });
}

// Alt+F4, as `machine ui key WINDOW Alt+F4` presses it, closes the frame as its close button would.
TEST_F(FrameDemoTest, AltF4ClosesTheFrame)
{
    drive([&] {
        ASSERT_TRUE(driver.press(main, "Alt+F4"));
        // With the window gone, drive finds nothing to close and posts no exit command of its own.
        EXPECT_FALSE(IsWindow(main));
    });
}

} // namespace
} // namespace framedemo_test
