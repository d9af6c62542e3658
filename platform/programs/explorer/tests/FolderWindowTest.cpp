// The Explorer stand-in's folder window as a person meets it: the folder's items in the list, a
// right-click that opens the context menu the registered handlers build, the handler's item with
// its bitmap, and a click on that item that the handler carries out.
#include "FolderWindowFixture.h"
#include "ServerOnAMachine.h"

#include <commctrl.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using ui_qt_test::action_named;
using ui_qt_test::click_item;
using ui_qt_test::when_popup_shows;

// Reads one cell by message: the row travels in wParam, the column in iSubItem, and the control
// writes into the buffer given by pszText and cchTextMax. The buffer starts zeroed, so a message
// that writes nothing gives an empty string.
std::string cell_text(HWND list, int row, int column)
{
    char text[MAX_PATH] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Runs the window, the handler and the test in one process, so the tests can ask for the
// selection, the registry and the loaded modules directly.
class FolderWindowOnAMachine : public explorer_test::FolderWindowFixture<ServerOnAMachine> {
protected:
    void SetUp() override
    {
        // A failed ASSERT only leaves the function it stands in, so the base's failure has to be
        // passed on here to stop this SetUp too.
        ASSERT_NO_FATAL_FAILURE(FolderWindowFixture::SetUp());
        std::filesystem::create_directories(machine.c_drive("Files/Sub"));
        // 3000 bytes are about 2.93 KB, which the size column is expected to show rounded up as "3
        // KB".
        std::ofstream(machine.c_drive("Files/report.txt")) << std::string(3000, 'r');
        std::ofstream(machine.c_drive("Files/notes.txt")) << "n";
        // The window fills its list while it opens, so the files have to exist by now.
        open_folder_window(handler_path);
    }

    // Column 0 of every row, top to bottom, so a position in the result is also the row number
    // that right_click passes on.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> texts;
        int count = static_cast<int>(SendMessageA(folder->list(), LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            texts.push_back(cell_text(folder->list(), row, 0));
        return texts;
    }
    // A right-click over the row that shows the item.
    void right_click(const std::string &item)
    {
        std::vector<std::string> texts = rows();
        auto row = std::find(texts.begin(), texts.end(), item);
        ASSERT_NE(row, texts.end()) << item;
        right_click_row(static_cast<int>(row - texts.begin()));
    }
    // A missing value reads as an empty string, which the tests take as "the handler was not
    // invoked".
    static std::string record()
    {
        return text_value(HKEY_CURRENT_USER, HANDLER_RECORD_KEY, HANDLER_RECORD_VALUE).value_or("");
    }
};

TEST_F(FolderWindowOnAMachine, TheWindowListsTheFolderFoldersFirst)
{
    char title[64] = {};
    GetWindowTextA(folder->window(), title, sizeof title);
    EXPECT_STREQ(title, "C:\\Files");
    std::vector<std::string> texts = rows();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Sub");
    // Only the folder's place at the top is fixed by this test, so the file's row is looked up and
    // not assumed.
    int report = static_cast<int>(std::find(texts.begin(), texts.end(), "report.txt") - texts.begin());
    EXPECT_EQ(cell_text(folder->list(), report, 1), "3 KB");
}

TEST_F(FolderWindowOnAMachine, RightClickShowsTheHandlersItemWithItsBitmapAndAClickInvokesIt)
{
    // Filled in while the menu is open and checked after it has closed. The defaults make the
    // expectations fail if the callback never runs or finds no item.
    struct Seen {
        QStringList texts;
        QColor bitmap_pixel;
        bool saved = false;
    } seen;
    // The callback has to be in place before the right-click, because right_click opens the menu
    // and pumps events before it returns.
    when_popup_shows([&](QMenu &menu) {
        for (QAction *action : menu.actions())
            seen.texts << action->text();
        QAction *item = action_named(menu, HANDLER_ITEM_TEXT);
        if (!item)
            return;
        // Left of the disc's white cross: the handler's red.
        seen.bitmap_pixel = item->icon().pixmap(16, 16).toImage().pixelColor(3, 7);
        seen.saved = picture_with(menu).save(EXPLORER_PICTURES "/folder-context-menu.png");
        // The click closes the menu, so the icon and the picture are taken before it.
        click_item(menu, *item);
    });
    right_click("report.txt");
    EXPECT_EQ(seen.texts, QStringList{HANDLER_ITEM_TEXT});
    EXPECT_EQ(seen.bitmap_pixel, QColor(200, 40, 40));
    EXPECT_TRUE(seen.saved);
    EXPECT_EQ(folder->selection(), std::vector<std::string>{"C:\\Files\\report.txt"});
    EXPECT_EQ(record(), "C:\\Files\\report.txt");
    EXPECT_FALSE(QApplication::activePopupWidget()) << "the menu closed with the choice";
}

TEST_F(FolderWindowOnAMachine, AFolderGetsTheFolderHandlersAndADismissedMenuInvokesNothing)
{
    bool shown = false;
    // Escape closes the menu without a choice. The item must have been there, yet the record stays
    // empty.
    when_popup_shows([&](QMenu &menu) {
        shown = action_named(menu, HANDLER_ITEM_TEXT) != nullptr;
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    right_click("Sub");
    EXPECT_TRUE(shown);
    EXPECT_EQ(record(), "");

    // The same item is now clicked and leaves a record, so the empty one above was due to the
    // dismissal and not to a handler that fails on folders.
    when_popup_shows([&](QMenu &menu) { click_item(menu, *action_named(menu, HANDLER_ITEM_TEXT)); });
    right_click("Sub");
    EXPECT_EQ(record(), "C:\\Files\\Sub");
}

TEST_F(FolderWindowOnAMachine, AnUnapprovedHandlerAddsNothingAndNoMenuOpens)
{
    HKEY approved = nullptr;
    const char *approved_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, approved_key, 0, KEY_WRITE, &approved), ERROR_SUCCESS);
    // Only the approval goes. The registration made by SetUp stays, so the missing approval is
    // what keeps the handler out.
    RegDeleteValueA(approved, HANDLER_CLSID_TEXT);
    RegCloseKey(approved);
    right_click("report.txt");
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(record(), "");
    // GetModuleHandleA finds loaded modules without loading them. SetUp's registration freed its
    // own module again, so a null here means that the right-click did not load the server.
    EXPECT_EQ(GetModuleHandleA(HANDLER_FILE_NAME), nullptr) << "the server was never loaded";
}

} // namespace
