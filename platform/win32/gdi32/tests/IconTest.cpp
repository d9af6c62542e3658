/*
 * Checks icons from creation to drawing, and the choice of an entry from an icon directory. Most
 * tests build a small icon from hand-made resource bytes or from bitmaps, draw it on the fixture's
 * DIB section, and compare pixels inside and just outside its area. The drawing fixture owns the
 * icons put in icons_ and destroys them after each test. The directory and malformed-image tests
 * need no drawing surface and call the resource functions directly.
 */
#include "DibFixture.h"

// The icon tests share the Qt painting DrawingTest.cpp installs for the whole program.
#include "ImageBytes.h"

#include <cstdlib>

namespace {

// Icons drawn onto a white 32-bit DIB section, read back pixel by pixel.
class IconDrawing : public DibTest {
protected:
    // Destroys the icons before the base class takes down the device context and its bitmap.
    void TearDown() override
    {
        for (HICON icon : icons_)
            DestroyIcon(icon);
        DibTest::TearDown();
    }

    // A 4 x 4 icon: the left half transparent by its mask, the right half `argb`.
    HICON half_icon(DWORD argb)
    {
        // Columns 0 and 1 of each row are transparent, as i % 4 is the column. Their colour is 0,
        // so drawing them leaves the background as it was.
        std::vector<DWORD> pixels(16);
        std::vector<bool> transparent(16);
        for (std::size_t i = 0; i < 16; ++i) {
            transparent[i] = i % 4 < 2;
            pixels[i] = transparent[i] ? 0 : argb;
        }
        auto bytes = image_bytes::icon_image(4, 4, pixels, transparent);
        // A size of 0 x 0 without LR_DEFAULTSIZE keeps the image's own 4 x 4, which the pixel
        // positions in the tests count on.
        HICON icon = CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE, 0x00030000, 0,
                                              0, LR_DEFAULTCOLOR);
        // TearDown destroys the icon from here on, so a test must not destroy it itself.
        icons_.push_back(icon);
        return icon;
    }

    std::vector<HICON> icons_;
};

void expect_box(const RECT &actual, const RECT &expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

// Allows each channel to differ by 2, since blending may round either way. The lambda takes int,
// so the difference can be negative without wrapping.
bool near(COLORREF a, COLORREF b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

TEST_F(IconDrawing, MaskLeavesTheBackgroundWhereTransparent)
{
    paint(RGB(0, 0, 255));
    // With the alpha byte 0 in every pixel the icon has no alpha, and its mask alone decides what
    // shows.
    HICON icon = half_icon(0x00ff0000);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(DrawIconEx(dc_, 10, 10, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(pixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(pixel(11, 13), RGB(0, 0, 255));
    EXPECT_EQ(pixel(12, 10), RGB(255, 0, 0));
    EXPECT_EQ(pixel(13, 13), RGB(255, 0, 0));
    // The icon is 4 wide and starts at 10, so column 14 is the first one beyond it.
    EXPECT_EQ(pixel(14, 10), RGB(0, 0, 255));
}

TEST_F(IconDrawing, AlphaIconBlendsByItsAlpha)
{
    HICON icon = half_icon(0x80ff0000);
    ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(pixel(0, 0), RGB(255, 255, 255));
    // Alpha 0x80 is 128 of 255. Over white, green and blue become 255 * 127 / 255 = 127, while red
    // stays 255 because both colours have it full.
    EXPECT_TRUE(near(pixel(3, 3), RGB(255, 127, 127))) << std::hex << pixel(3, 3);
}

TEST_F(IconDrawing, MaskAndImageAloneAreCopied)
{
    HICON icon = half_icon(0x0000ff00);
    // DI_MASK alone copies the mask as a picture: transparent pixels white, opaque ones black.
    // DI_IMAGE alone copies the colours, so the transparent half shows its stored black.
    ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(pixel(3, 0), RGB(0, 0, 0));
    ASSERT_TRUE(DrawIconEx(dc_, 8, 0, icon, 0, 0, 0, nullptr, DI_IMAGE));
    EXPECT_EQ(pixel(8, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(11, 0), RGB(0, 255, 0));
    // Without DI_MASK or DI_IMAGE there is nothing to draw, and the call has to fail.
    EXPECT_FALSE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, 0));
}

TEST_F(IconDrawing, SizesStretchAndDefaultToTheSystemIcon)
{
    HICON icon = half_icon(0x00ff0000);
    ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL));
    // Stretched from 4 to 8, the opaque right half covers columns 4 to 7.
    expect_box(ink(), {4, 0, 8, 8});
    // Cleared first, or ink() would also take in the previous icon. DrawIcon then uses the system
    // size of 32, which puts the opaque half at 16 to 31.
    paint(RGB(255, 255, 255));
    ASSERT_TRUE(DrawIcon(dc_, 0, 0, icon));
    expect_box(ink(), {16, 0, 32, 32});
}

TEST_F(IconDrawing, FlickerFreeBrushPaintsTheAreaFirst)
{
    HICON icon = half_icon(0x00ff0000);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // The brush fills the icon's own 4 x 4 area and the icon goes on top, so green shows through
    // the transparent half and column 4 stays white.
    ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, green, DI_NORMAL));
    DeleteObject(green);
    EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(pixel(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(4, 0), RGB(255, 255, 255));
}

TEST_F(IconDrawing, IndirectIconKeepsCopiesAndHandsOutNewOnes)
{
    Dib colour = make_dib(2, -2, 32);
    static_cast<DWORD *>(colour.bits)[1] = 0x00ff0000;
    // No bits are given, and the black expected at (0, 0) on a white ground needs this mask to
    // read as zeros, which is opaque.
    HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour.bitmap};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    icons_.push_back(icon);
    // The icon drawn after its bitmaps are gone still has their pixels.
    DeleteObject(mask);
    DeleteObject(colour.bitmap);
    ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(1, 0), RGB(255, 0, 0));

    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    EXPECT_TRUE(out.fIcon);
    // An icon's hotspot is its centre, 2 / 2 = 1, whatever was passed in; only cursors keep their
    // own.
    EXPECT_EQ(out.xHotspot, 1u);
    BITMAP bm{};
    ASSERT_EQ(GetObjectA(out.hbmColor, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2);
    // GetIconInfo makes new bitmaps for the caller, who has to delete them.
    EXPECT_TRUE(DeleteObject(out.hbmColor));
    EXPECT_TRUE(DeleteObject(out.hbmMask));

    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, icon);
    // An icon handle is not a GDI object, so DeleteObject refuses it. DestroyIcon works once,
    // after which the handle is dead; the copy is therefore kept out of icons_.
    EXPECT_FALSE(DeleteObject(copy));
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_FALSE(DestroyIcon(copy));
}

TEST_F(IconDrawing, IndirectIconRefusesMismatchedBitmaps)
{
    Dib colour = make_dib(4, 4, 32);
    HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
    HBITMAP odd_mask = CreateBitmap(2, 3, 1, 1, nullptr);
    ICONINFO mismatched{TRUE, 0, 0, mask, colour.bitmap};
    // Without a colour bitmap the mask holds the AND half above the XOR half, so a height of 3
    // cannot be split.
    ICONINFO odd_monochrome{TRUE, 0, 0, odd_mask, nullptr};
    ICONINFO no_mask{TRUE, 0, 0, nullptr, colour.bitmap};
    EXPECT_EQ(CreateIconIndirect(&mismatched), nullptr);
    EXPECT_EQ(CreateIconIndirect(&odd_monochrome), nullptr);
    EXPECT_EQ(CreateIconIndirect(&no_mask), nullptr);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    DeleteObject(mask);
    DeleteObject(odd_mask);
    DeleteObject(colour.bitmap);
}

TEST_F(IconDrawing, MonochromeIconInvertsWhereBothHalvesSayIt)
{
    // AND rows then XOR rows, 2 pixels wide: opaque black, opaque white; then inverted (both
    // bits set), opaque white.
    const BYTE rows[] = {0x00, 0, 0x80, 0, 0x40, 0, 0xc0, 0};
    // Four rows make an icon of 2 x 2, as the lower two are the XOR half.
    HBITMAP mask = CreateBitmap(2, 4, 1, 1, rows);
    ICONINFO info{TRUE, 0, 0, mask, nullptr};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    icons_.push_back(icon);
    paint(RGB(0, 0, 255));
    ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(1, 0), RGB(255, 255, 255));
    // Inverting the blue background, 0000ff, gives yellow, ffff00.
    EXPECT_EQ(pixel(0, 1), RGB(255, 255, 0));
    EXPECT_EQ(pixel(1, 1), RGB(255, 255, 255));
}

TEST(IconResource, LookupChoosesTheClosestEntry)
{
    using namespace image_bytes;
    Bytes directory;
    append(directory, gdi::images::IconDirectory{0, gdi::images::icon_resource_type, 3});
    append(directory, gdi::images::GroupIconDirectoryEntry{16, 16, 0, 0, 1, 32, 100, 7});
    append(directory, gdi::images::GroupIconDirectoryEntry{32, 32, 16, 0, 1, 4, 100, 8});
    append(directory, gdi::images::GroupIconDirectoryEntry{32, 32, 0, 0, 1, 32, 100, 9});
    // Of the two 32 x 32 entries the deeper one wins by default, and the 4-bit one under
    // LR_MONOCHROME. The result is the entry's resource id, not its position.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 0, 0, LR_DEFAULTCOLOR), 9);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 16, 16, LR_DEFAULTCOLOR), 7);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 32, 32, LR_MONOCHROME), 8);
    // Byte 2 is the low byte of the directory's type. An icon is still asked for, so a cursor
    // directory yields 0.
    directory[2] = gdi::images::cursor_resource_type;
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 0, 0, LR_DEFAULTCOLOR), 0);
}

TEST(IconResource, MalformedImagesAndVersionsRefused)
{
    auto image = image_bytes::icon_image(2, 2, {0, 0, 0, 0}, {true, true, true, true});
    EXPECT_EQ(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00020000, 0, 0, 0),
              nullptr);
    // The image is one byte short, which cuts into its last mask row.
    EXPECT_EQ(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size() - 1), TRUE, 0x00030000, 0, 0, 0),
              nullptr);
    HICON sized = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0,
                                           LR_DEFAULTSIZE);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(sized, &info));
    BITMAP bm{};
    GetObjectA(info.hbmMask, sizeof bm, &bm);
    // LR_DEFAULTSIZE stretches the 2 x 2 image to the system's 32.
    EXPECT_EQ(bm.bmWidth, 32);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(sized);
}

} // namespace
