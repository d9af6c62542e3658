/*
 * Checks how drawn pixels are laid out in the memory of DIBs of 1, 4, 8, 16 and 24 bits a pixel.
 * Each test selects a DIB into a memory DC, draws, and compares the raw bits with what is
 * expected, along with the colour read back through the DC. The palette test runs once for each
 * indexed depth.
 */
#include "DibFixture.h"

namespace {

struct PaletteCase {
    WORD bits_per_pixel;
    BYTE first_byte_after_fill; // the byte holding the first pixels once they take entry 1
};

class PaletteDibs : public ::testing::TestWithParam<PaletteCase> {};

// Drawing lands in the bits as indexes into the colour table, packed leftmost pixel highest.
TEST_P(PaletteDibs, DrawingWritesTheNearestEntry)
{
    const PaletteCase &c = GetParam();
    // RGBQUAD stores blue first, so entry 1 is red and entry 2 is blue.
    std::vector<RGBQUAD> palette{{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
    // One bit allows two entries, so blue is dropped; at 4 and 8 bits white fills the table up to
    // 16 and 256.
    palette.resize(std::size_t{1} << c.bits_per_pixel, RGBQUAD{255, 255, 255, 0});
    Dib dib = make_dib(8, -2, c.bits_per_pixel, palette);
    ASSERT_NE(dib.bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib.bitmap);
    RECT all{0, 0, 8, 1};
    HBRUSH reddish = CreateSolidBrush(RGB(250, 10, 10));
    FillRect(dc, &all, reddish);
    // Index 1 repeats through the byte: eight one-bit pixels give 0xff, two four-bit ones 0x11, a
    // single one 0x01.
    EXPECT_EQ(static_cast<const BYTE *>(dib.bits)[0], c.first_byte_after_fill);
    EXPECT_EQ(GetPixel(dc, 7, 0), RGB(255, 0, 0));
    // The fill stops above row 1, which keeps index 0, black.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(reddish);
    DeleteObject(dib.bitmap);
}

INSTANTIATE_TEST_SUITE_P(OneFourAndEightBits, PaletteDibs,
                         ::testing::Values(PaletteCase{1, 0xff}, PaletteCase{4, 0x11}, PaletteCase{8, 0x01}),
                         [](const auto &info) { return std::to_string(info.param.bits_per_pixel) + "bpp"; });

// A bottom-up DIB keeps the top row of the picture last in memory.
TEST(BitmapLayout, BottomUpDibHoldsTheTopRowLast)
{
    for (LONG height : {4, -4}) {
        Dib dib = make_dib(2, height, 24);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib.bitmap);
        RECT top_row{0, 0, 2, 1};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &top_row, blue);
        const BYTE *bits = static_cast<const BYTE *>(dib.bits);
        const LONG stride = 8; // six bytes padded to four
        // With height 4 the top row starts at byte 24, with -4 at byte 0.
        const BYTE *drawn_row = height > 0 ? bits + 3 * stride : bits;
        const BYTE *other_end = height > 0 ? bits : bits + 3 * stride;
        EXPECT_EQ(drawn_row[0], 255) << height; // blue comes first in a 24-bit pixel
        EXPECT_EQ(drawn_row[2], 0) << height;
        EXPECT_EQ(other_end[0], 0) << height;
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(blue);
        DeleteObject(dib.bitmap);
    }
}

TEST(BitmapLayout, SixteenBitPixelsAreFiveBitsEach)
{
    Dib dib = make_dib(1, 1, 16);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib.bitmap);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 0, 255)), RGB(255, 0, 255));
    // Red 31 shifted left by 10 is 0x7c00 and blue 31 is 0x001f; green, between them, stays zero.
    EXPECT_EQ(*static_cast<const WORD *>(dib.bits), 0x7c1f);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib.bitmap);
}

} // namespace
