// The panes drawn by the Qt backing beside each other in a window on a machine with a stick,
// a mounted container, saved volumes, registered drives and search results: views 0, 3 and 4
// saved as pictures (KORVANA_PICTURES names a folder to keep them). The separator row is the
// line fading from blue to white; the heading's text is drawn.
#include "PaneFixture.h"

#include "ui/qt/WindowBacking.h"
#include "ui/qt/tests/PumpUntilDone.h"
#include "ui/qt/QtBacking.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace app::testing {
namespace {

std::filesystem::path picture_path(const std::string &name)
{
    const char *folder = std::getenv("KORVANA_PICTURES");
    return std::filesystem::path(folder ? folder : ::testing::TempDir()) / (name + ".png");
}

class PanePictures : public Panes {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "app_pane_picture_tests";
        static char *argv[] = {name, nullptr};
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
        Panes::SetUp();
        RECT leftBox{};
        ::GetWindowRect(left->GetSafeHwnd(), &leftBox);
        ::SetWindowPos(left->GetSafeHwnd(), NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::SetWindowPos(right->GetSafeHwnd(), NULL, leftBox.right - leftBox.left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        left->ShowWindow(SW_SHOW);
        right->ShowWindow(SW_SHOW);
    }

    QImage picture(const std::string &name)
    {
        ui_qt_test::pump_until_done();
        std::filesystem::path path = picture_path(name);
        EXPECT_TRUE(ui::qt::save_window_png(holder, path.string()));
        return QImage(QString::fromStdString(path.string()));
    }

    // The picture's point at a client point of the list.
    QPoint at_list(int x, int y)
    {
        POINT point{x, y};
        ::MapWindowPoints(right->List().GetSafeHwnd(), holder, &point, 1);
        return QPoint(point.x, point.y);
    }
};

TEST_F(PanePictures, ViewsZeroThreeAndFourAsPictures)
{
    plug_floppy();
    plug_removable_disk();
    std::string saved = make_container("Vaults/a/rather/long/folder/name/box.qvd", 1, pane_password, 2048);
    std::string other = make_container("other.qvd", 2, pane_password, 4096);
    ASSERT_TRUE(store.Add(saved.c_str(), NULL, 0));
    ASSERT_TRUE(store.Add(other.c_str(), NULL, 0));
    ASSERT_TRUE(client.Mount(saved.c_str(), "F:\\", pane_password));
    RegisteredDriveList::Add("USB Flash Disk", 3735928559u);
    RegisteredDriveList::Add("Camera Card", 305419896u);
    std::string found = make_container("Found/unsaved.qvd", 1, pane_password, 8192);
    right->SearchResultPaths.Add(found.c_str());

    left->SelectDriveList();
    right->ShowOverview();
    QImage overview = picture("panes-view0");
    ASSERT_FALSE(overview.isNull());
    RECT separator{};
    ASSERT_TRUE(right->List().GetItemRect(1, &separator, LVIR_BOUNDS));
    int middle = (separator.top + separator.bottom) / 2;
    QColor start = overview.pixelColor(at_list(separator.left + 1, middle));
    QColor end = overview.pixelColor(at_list(separator.left + 298, middle));
    QColor past = overview.pixelColor(at_list(separator.left + 310, middle));
    EXPECT_GT(start.blue(), 200);
    EXPECT_LT(start.red(), 30);
    EXPECT_GT(end.red(), 230);
    EXPECT_GT(end.green(), 230);
    EXPECT_EQ(past, overview.pixelColor(at_list(separator.left + 310, separator.top + 1))) << "only the line is drawn";

    left->SelectRegisteredList();
    EXPECT_FALSE(picture("panes-view3").isNull());
    left->SelectSearch();
    EXPECT_FALSE(picture("panes-view4").isNull());
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

} // namespace
} // namespace app::testing
