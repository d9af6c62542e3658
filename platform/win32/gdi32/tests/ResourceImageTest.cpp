// Bitmaps and icons of the test program's own resources, compiled from data/Images.rc.
#include "DibFixture.h"

namespace {

using ResourceImage = DibTest;

TEST_F(ResourceImage, BitmapLoadsByNumber)
{
    // MAKEINTRESOURCE packs the number into the name pointer, so the lookup is by number and not
    // by string.
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(1));
    ASSERT_NE(bitmap, nullptr) << GetLastError();
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 6);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), RGB(255, 0, 0));
    // In a 6 by 4 bitmap this is the pixel diagonally opposite (0, 0), so rows read upside down or
    // columns mirrored would show up.
    EXPECT_EQ(bitmap_pixel(bitmap, 5, 3), RGB(0, 255, 0));
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9)), nullptr);
}

TEST_F(ResourceImage, IconImageChosenFromTheGroupBySize)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    HICON large = LoadIconA(module, MAKEINTRESOURCE(2));
    ASSERT_NE(large, nullptr) << GetLastError();
    auto small = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCE(2), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(DrawIcon(dc_, 0, 0, large));
    // With zero sizes and no DI_DEFAULTSIZE the icon keeps its own 16 by 16, covering x 40 to 55
    // and y 0 to 15.
    ASSERT_TRUE(DrawIconEx(dc_, 40, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(pixel(31, 31), RGB(0, 0, 255));
    EXPECT_EQ(pixel(32, 32), RGB(255, 255, 255));
    EXPECT_EQ(pixel(55, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(56, 16), RGB(255, 255, 255));
    DestroyIcon(large);
    DestroyIcon(small);
    // Number 1 is the bitmap loaded above; an icon lookup goes by type as well as number.
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(1)), nullptr);
}

} // namespace
