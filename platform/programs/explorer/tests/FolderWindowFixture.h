// The Explorer stand-in's folder window on C:\Files, painted by Qt's offscreen platform, over a
// machine of this process that `OnAMachine` gives with a context menu server in its system folder.
// A test puts its files into C:\Files, then opens the window with the server registered.
#pragma once

#include "FolderWindow.h"
#include "PopupDriving.h"
#include "PumpUntilDone.h"
#include "SelfRegistration.h"

#include "ui/qt/QtBacking.h"
#include "ui/qt/WindowBacking.h"

#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace explorer_test {

// Qt under every window of this process, started by the first test that asks and kept for the
// rest: Qt holds on to the argc and argv it is given, so they live as long as the process does.
inline bool start_qt_backing_once()
{
    static int argc = 1;
    static char *argv[] = {program_invocation_short_name, nullptr};
    static bool started = (ui::qt::use_qt_backing(argc, argv), true);
    return started;
}

template <class OnAMachine>
class FolderWindowFixture : public OnAMachine {
protected:
    void SetUp() override { ASSERT_TRUE(start_qt_backing_once()); }
    void TearDown() override
    {
        folder.reset();
        ui_qt_test::pump_until_done();
    }

    // Registers the server at `server_path`, then opens the window and lets it fill its list.
    void open_folder_window(const char *server_path)
    {
        ASSERT_EQ(programs::regsvr32::register_server(server_path, programs::regsvr32::Registration::install).result,
                  S_OK);
        folder = programs::explorer::FolderWindow::open(GetModuleHandleA(nullptr), "C:\\Files");
        ASSERT_NE(folder, nullptr);
        ui_qt_test::pump_until_done();
    }

    // A right-click over the list's `row`, as the mouse gives it.
    void right_click_row(int row)
    {
        auto *shown = dynamic_cast<QTreeView *>(ui::qt::qt_backing().peer_of(folder->list()));
        ASSERT_NE(shown, nullptr);
        QPoint at = shown->visualRect(shown->model()->index(row, 0)).center();
        QTest::mouseClick(shown->viewport(), Qt::RightButton, Qt::NoModifier, at);
        ui_qt_test::pump_until_done();
    }
    // The folder window with the open menu drawn over it where it shows on the screen.
    QImage picture_with(QMenu &menu) const
    {
        return ui_qt_test::picture_with_menu(*ui::qt::qt_backing().peer_of(folder->window()), menu);
    }

    std::unique_ptr<programs::explorer::FolderWindow> folder;
};

} // namespace explorer_test
