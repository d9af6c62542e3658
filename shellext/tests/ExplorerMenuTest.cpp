// Lumivex.dll in the Explorer stand-in's folder window, painted by Qt: the context menu of a file
// and of a folder shows the item with its bitmap, and the picture of the open menu is kept.
#include "FolderWindowFixture.h"
#include "LumivexOnAMachine.h"

#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ui_qt_test::action_named;
using ui_qt_test::pump_until_done;
using ui_qt_test::when_popup_shows;

constexpr const char *item_text = "Ternwick Nullspan";

class ExplorerMenu : public explorer_test::FolderWindowFixture<LumivexOnAMachine> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FolderWindowFixture::SetUp());
        std::filesystem::create_directories(machine.c_drive("Files/Sub"));
        std::ofstream(machine.c_drive("Files/report.txt")) << std::string(3000, 'r');
        open_folder_window(server_path);
    }
};

TEST_F(ExplorerMenu, AFileAndAFolderGetTheItemWithItsBitmap)
{
    // Rows: the folder Sub first, then report.txt.
    const struct {
        int row;
        const char *picture;
    } items[] = {{1, "/lumivex-file-menu.png"}, {0, "/lumivex-folder-menu.png"}};
    for (const auto &item : items) {
        struct {
            bool found = false;
            QColor cross;
            QColor page;
            bool saved = false;
        } seen;
        when_popup_shows([&](QMenu &menu) {
            QAction *action = action_named(menu, item_text);
            if (action) {
                seen.found = true;
                QImage bitmap = action->icon().pixmap(16, 16).toImage();
                seen.cross = bitmap.pixelColor(8, 8);
                seen.page = bitmap.pixelColor(5, 2);
                seen.saved = picture_with(menu).save(QString(LUMIVEX_PICTURES) + item.picture);
            }
            QTest::keyClick(&menu, Qt::Key_Escape);
        });
        right_click_row(item.row);
        EXPECT_TRUE(seen.found) << item.row;
        EXPECT_EQ(seen.cross, QColor(208, 32, 32)) << "the red cross of bitmap 209";
        EXPECT_EQ(seen.page, QColor(255, 255, 255)) << "its white page";
        EXPECT_TRUE(seen.saved);
    }
    pump_until_done();
    EXPECT_FALSE(server_loaded()) << "with the menus' handlers released the shell let the library go";
}

} // namespace
