// Lumivex.dll in the Explorer stand-in's folder window, painted by Qt: the context menu of a file
// and of a folder shows the item with its bitmap, and the picture of the open menu is kept.
#include "FolderWindow.h"
#include "LumivexOnAMachine.h"
#include "PopupDriving.h"
#include "PumpUntilDone.h"
#include "SelfRegistration.h"

#include "ui/qt/QtBacking.h"
#include "ui/qt/WindowBacking.h"

#include <commctrl.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using programs::explorer::FolderWindow;
using ui_qt_test::action_named;
using ui_qt_test::pump_until_done;
using ui_qt_test::when_popup_shows;

constexpr const char *item_text = "Ternwick Nullspan";

class ExplorerMenu : public LumivexOnAMachine {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "lumivex_explorer_tests";
        static char *argv[] = {name, nullptr};
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
        std::filesystem::create_directories(machine.c_drive("Files/Sub"));
        std::ofstream(machine.c_drive("Files/report.txt")) << std::string(3000, 'r');
        ASSERT_EQ(programs::regsvr32::register_server(server_path, programs::regsvr32::Registration::install).result,
                  S_OK);
        folder = FolderWindow::open(GetModuleHandleA(nullptr), "C:\\Files");
        ASSERT_NE(folder, nullptr);
        pump_until_done();
    }
    void TearDown() override
    {
        folder.reset();
        pump_until_done();
    }

    void right_click(int row)
    {
        auto *shown = dynamic_cast<QTreeView *>(ui::qt::qt_backing().peer_of(folder->list()));
        ASSERT_NE(shown, nullptr);
        QPoint at = shown->visualRect(shown->model()->index(row, 0)).center();
        QTest::mouseClick(shown->viewport(), Qt::RightButton, Qt::NoModifier, at);
        pump_until_done();
    }
    QImage picture_with(QMenu &menu) const
    {
        return ui_qt_test::picture_with_menu(*ui::qt::qt_backing().peer_of(folder->window()), menu);
    }

    std::unique_ptr<FolderWindow> folder;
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
        right_click(item.row);
        EXPECT_TRUE(seen.found) << item.row;
        EXPECT_EQ(seen.cross, QColor(208, 32, 32)) << "the red cross of bitmap 209";
        EXPECT_EQ(seen.page, QColor(255, 255, 255)) << "its white page";
        EXPECT_TRUE(seen.saved);
    }
    pump_until_done();
    EXPECT_FALSE(server_loaded()) << "with the menus' handlers released the shell let the library go";
}

} // namespace
