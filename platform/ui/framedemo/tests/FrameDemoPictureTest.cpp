// The frame demonstration as a person sees it, against the pictures kept in the tree: the frame
// with its bars, tree and list, and the wizard's terms page. A picture that differs is written
// beside the kept one for a person to look at (and to keep, when the change was meant).
#include "FrameDemoFixture.h"
#include "GalleryPicture.h"

#include <QImage>

#include <unistd.h>

#include <filesystem>

namespace framedemo_test {
namespace {

namespace fs = std::filesystem;

// Compares the window's snapshot with the kept picture of that name.
void expect_looks_as_kept(const ui::driver::Driver &driver, HWND window, const std::string &name)
{
    fs::path kept = fs::path(FRAMEDEMO_PICTURES) / (name + ".png");
    fs::path beside = fs::path(FRAMEDEMO_PICTURES) / (name + ".actual.png");
    fs::path taken = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(driver.snapshot(window, taken.string()));
    QImage actual(QString::fromStdString(taken.string()));
    ASSERT_FALSE(actual.isNull()) << "the snapshot is no PNG";
    QImage expected(QString::fromStdString(kept.string()));
    std::string differs = expected.isNull() ? "there is no kept picture" : gallery_test::unlikeness(expected, actual);
    if (differs.empty()) {
        fs::remove(beside);
    } else {
        fs::copy_file(taken, beside, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << name << " looks otherwise than " << kept << ": " << differs << "; what it looks like now is in "
                      << beside;
    }
    fs::remove(taken);
}

TEST_F(FrameDemoTest, TheFrameLooksAsItsKeptPicture)
{
    drive([&] { expect_looks_as_kept(driver, main, "framedemo"); });
}

TEST_F(FrameDemoTest, TheWizardsTermsPageLooksAsItsKeptPicture)
{
    drive([&] {
        JoinedThread chooser = pick_menu_beside(driver, main, "&Tools/&Wizard...");
        HWND sheet = window_titled("Frame Demo Wizard");
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.click(driver.control(sheet, ID_WIZNEXT)));
        ASSERT_TRUE(driver.settle(sheet));
        expect_looks_as_kept(driver, sheet, "framedemo-wizard");
        ASSERT_TRUE(driver.press(sheet, "Esc"));
        chooser.join();
    });
}

} // namespace
} // namespace framedemo_test
