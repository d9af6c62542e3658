/*
 * Checks the system's named icons: that repeated loads give one shared handle, that their edges
 * blend into what lies beneath, and that they match a stored picture. The tests draw into the
 * fixture's dc_ and read single pixels back, or save the whole surface as a PNG and count
 * differing pixels.
 */
#include "DibFixture.h"
#include "ImageMagick.h"

#include <array>
#include <filesystem>

namespace {

const std::array<LPCSTR, 5> stock_names{IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING, IDI_ERROR, IDI_QUESTION};

using StockIcon = DibTest;

TEST_F(StockIcon, EachNamedIconIsSharedAndOutlivesDestroyIcon)
{
    for (LPCSTR name : stock_names) {
        HICON icon = LoadIconA(nullptr, name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIconA(nullptr, name), icon);
        EXPECT_EQ(LoadImageA(nullptr, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE), icon);
        // The handle is shared, so the result of this call is not checked; what matters is that
        // drawing still works afterwards.
        DestroyIcon(icon);
        EXPECT_TRUE(DrawIcon(dc_, 0, 0, icon));
    }
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(32600)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(StockIcon, ShapesSitOnTheBackgroundWithSmoothEdges)
{
    paint(RGB(0, 128, 128));
    ASSERT_TRUE(DrawIcon(dc_, 0, 0, LoadIconA(nullptr, IDI_ERROR)));
    EXPECT_EQ(pixel(0, 0), RGB(0, 128, 128));
    EXPECT_EQ(pixel(16, 16), RGB(255, 255, 255));
    EXPECT_EQ(pixel(16, 4), RGB(200, 30, 30));
    // Somewhere on the circle's rim a pixel is neither background nor red.
    bool blended = false;
    for (LONG x = 0; x < 16; ++x) {
        COLORREF c = pixel(x, 16);
        // One pixel of a third colour along the left half of row 16 is enough.
        blended |= c != RGB(0, 128, 128) && c != RGB(200, 30, 30);
    }
    EXPECT_TRUE(blended);
}

TEST_F(StockIcon, DrawnIconsMatchTheKeptPicture)
{
    paint(GetSysColor(COLOR_BTNFACE));
    // Two icons to a row, 32 pixels apart across and 16 down: index 3 lands at (32, 16), index 4
    // at (0, 32).
    for (std::size_t i = 0; i < stock_names.size(); ++i)
        ASSERT_TRUE(DrawIconEx(dc_, static_cast<int>(i % 2) * 32, static_cast<int>(i / 2) * 16,
                               LoadIconA(nullptr, stock_names[i]), 16, 16, 0, nullptr, DI_NORMAL));
    std::string actual = (std::filesystem::temp_directory_path() / "korvana-stock-icons.png").string();
    ASSERT_TRUE(ui::qt::save_png(dc_, actual));
    long differing = differing_pixels(actual, KORVANA_STOCK_ICONS_PICTURE);
    EXPECT_EQ(differing, 0) << actual;
}

} // namespace
