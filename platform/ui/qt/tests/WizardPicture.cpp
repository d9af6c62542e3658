// A Wizard97 sheet drawn by the Qt backing: the watermark down the left of an exterior page on
// white, and an interior page's white header band with its bitmap at the right, seen in the
// sheet's PNG.
#include "BackedWindowFixture.h"

#include "../../../win32/comctl32/tests/sheets/data/WizardIds.h"

#include <commctrl.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace ui_qt_test {
namespace {

// The colours drawn into data/Watermark.bmp and data/Header.bmp: the watermark's gradient runs
// from this blue at its top, and the header bitmap's square is this blue and yellow.
constexpr QRgb watermark_top = qRgb(0x1d, 0x4f, 0x91);
constexpr QRgb header_blue = qRgb(0x1d, 0x4f, 0x91);
constexpr QRgb header_yellow = qRgb(0xf4, 0xc4, 0x30);
constexpr QRgb white = qRgb(255, 255, 255);

// TRUE for WM_INITDIALOG leaves the default focus to the dialog manager. Zero for the rest lets
// the sheet go on as usual, so Next is not held back.
INT_PTR CALLBACK quiet_page(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

class WizardPicture : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        const int templates[] = {IDD_WELCOME, IDD_NAME, IDD_OPTIONS, IDD_DONE};
        for (std::size_t i = 0; i < 4; ++i) {
            PROPSHEETPAGEA &page = pages_[i];
            page.dwSize = sizeof page;
            // The first and last pages are exterior and hide the header; the two between show it.
            // The titles are filled in for all four, but only the USEHEADER flags bring them into
            // use.
            page.dwFlags = i == 0 || i == 3 ? PSP_HIDEHEADER : PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE;
            page.pszTemplate = MAKEINTRESOURCE(templates[i]);
            page.hInstance = GetModuleHandleA(nullptr);
            page.pfnDlgProc = quiet_page;
            page.pszHeaderTitle = "Volume Name";
            page.pszHeaderSubTitle = "Name the volume as Explorer should show it.";
        }
        PROPSHEETHEADERA header{};
        header.dwSize = sizeof header;
        // PSH_PROPSHEETPAGE has ppsp read as an array of page structures and not of handles.
        // PSH_MODELESS makes PropertySheetA return the sheet's window at once; a modal sheet would
        // keep SetUp waiting until it closed.
        header.dwFlags = PSH_WIZARD97 | PSH_HEADER | PSH_WATERMARK | PSH_PROPSHEETPAGE | PSH_MODELESS;
        header.hInstance = GetModuleHandleA(nullptr);
        header.pszCaption = MAKEINTRESOURCE(IDS_CAPTION);
        header.nPages = 4;
        header.ppsp = pages_;
        header.pszbmWatermark = MAKEINTRESOURCE(IDB_WATERMARK);
        header.pszbmHeader = MAKEINTRESOURCE(IDB_HEADER);
        sheet_ = reinterpret_cast<HWND>(PropertySheetA(&header));
        ASSERT_NE(sheet_, nullptr);
        pump();
    }

    void TearDown() override
    {
        DestroyWindow(sheet_);
        BackedWindowTest::TearDown();
    }

    QImage grabbed()
    {
        pump();
        // The process id keeps test processes running side by side from writing the same file.
        std::filesystem::path png = std::filesystem::temp_directory_path() /
                                    ("ui_qt_wizard_" + std::to_string(::getpid()) + ".png");
        // A failed save leaves a null image, which the tests check for before they read pixels.
        EXPECT_TRUE(ui::qt::save_window_png(sheet_, png.string()));
        QImage image(QString::fromStdString(png.string()));
        std::filesystem::remove(png);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The window's rectangle in the sheet's client coordinates, which the tests use as positions
    // in the grabbed picture. Both corners are mapped in one call.
    RECT client_rect_of(HWND window) const
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, sheet_, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }

    // The gradient moves a little from one row to the next.
    static bool near(QRgb seen, QRgb expected)
    {
        // Allowed on each channel by itself: an expected red of 0x1d, which is 29, accepts 21 to
        // 37.
        constexpr int tolerance = 8;
        return std::abs(qRed(seen) - qRed(expected)) <= tolerance &&
               std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
               std::abs(qBlue(seen) - qBlue(expected)) <= tolerance;
    }

    static int count_of(const QImage &image, QRect area, QRgb colour)
    {
        int found = 0;
        // Both edges are included, as QRect::bottom() and right() lie inside the area. Positions
        // outside the picture count as no match.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.valid(x, y) && image.pixel(x, y) == colour;
        return found;
    }

    PROPSHEETPAGEA pages_[4]{};
    HWND sheet_ = nullptr;
};

TEST_F(WizardPicture, ExteriorPageWearsTheWatermarkOnWhite)
{
    QImage image = grabbed();
    ASSERT_FALSE(image.isNull());
    // No start page is given in the header, so this is the first page, an exterior one.
    RECT page = client_rect_of(PropSheet_GetCurrentPageHwnd(sheet_));
    EXPECT_TRUE(near(image.pixel(2, 2), watermark_top)) << "the watermark's top left corner";
    // The area holds 30 by 20, or 600 pixels, so up to 99 of them may be something other than pure
    // white.
    EXPECT_GT(count_of(image, QRect(page.right - 40, page.bottom - 30, 30, 20), white), 500)
        << "the page beside the watermark is window white";
}

TEST_F(WizardPicture, InteriorPageHasTheHeaderBandWithItsBitmapAndTitles)
{
    // From the welcome page, Next leads to the first interior page.
    PropSheet_PressButton(sheet_, PSBTN_NEXT);
    QImage image = grabbed();
    ASSERT_FALSE(image.isNull());
    RECT page = client_rect_of(PropSheet_GetCurrentPageHwnd(sheet_));
    // The band reaches from the sheet's top to a little above the page: a page starting at y 62
    // gives a height of 58.
    QRect band(0, 0, page.right, page.top - 4);
    // For a band 500 wide, right() is 499 and the strip covers x 439 to 498.
    EXPECT_GT(count_of(image, QRect(band.right() - 60, 0, 60, band.height()), header_yellow), 50)
        << "the header bitmap at the band's right";
    EXPECT_GT(count_of(image, QRect(band.right() - 60, 0, 60, band.height()), header_blue), 100);
    int band_white = count_of(image, band, white);
    // Whatever is not exactly white counts as dark, the bitmap and the smoothed edges of letters
    // included.
    int band_dark = band.width() * band.height() - band_white;
    EXPECT_GT(band_white, band.width() * band.height() / 2) << "the band is white";
    EXPECT_GT(band_dark, 200) << "the titles and the bitmap are drawn on it";
    // The header bitmap has this same blue, so the check looks only at the left corner, away from
    // the bitmap.
    EXPECT_EQ(count_of(image, QRect(0, 0, 40, 40), watermark_top), 0) << "no watermark on an interior page";
}

} // namespace
} // namespace ui_qt_test
