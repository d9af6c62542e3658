/*
 * Checks GDI drawing calls against the pixels they leave on a white 64 x 48, 32-bit DIB section.
 * The fixture makes a fresh section and device context for each test, and the tests draw through
 * the context but mostly read the bits directly, so an error in GetPixel cannot hide one in
 * drawing. Objects selected into a context are swapped out again before they are deleted, because
 * GDI does not delete a selected object properly. Expected positions lean on GDI's rule that right
 * and bottom edges are exclusive.
 */
#include "DibFixture.h"

namespace {

// The variable is there for its initialiser, which registers the environment before main starts
// the tests. GoogleTest takes ownership of the object and runs its SetUp before the first test.
const auto *const qt_painting = ::testing::AddGlobalTestEnvironment(new QtPaintingEnvironment);

using Drawing = DibTest;

TEST_F(Drawing, FillRectCoversItsRectangleAndNothingElse)
{
    // The right and bottom edges are exclusive: this box covers x from 2 to 6 and y from 3 to 8,
    // so (6, 8) is its last pixel.
    paint(RGB(255, 0, 0), RECT{2, 3, 7, 9});
    EXPECT_EQ(pixel(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(pixel(6, 8), RGB(255, 0, 0));
    EXPECT_EQ(pixel(7, 8), RGB(255, 255, 255));
    EXPECT_EQ(pixel(6, 9), RGB(255, 255, 255));
    EXPECT_EQ(pixel(1, 3), RGB(255, 255, 255));
}

// One raster operation with its three inputs and the result. `brush` matters to the pattern
// operations; the other cases leave it 0, which is black.
struct RopCase {
    const char *name;
    DWORD rop;
    COLORREF source;
    COLORREF destination;
    COLORREF brush;
    COLORREF expected;
};

class Rops : public Drawing, public ::testing::WithParamInterface<RopCase> {};

// Fills an 8 x 8 source and the whole destination with flat colours, so one combined colour is
// right for every pixel the blit touches.
TEST_P(Rops, BitBltCombinesSourceDestinationAndBrush)
{
    const RopCase &c = GetParam();
    Dib source = make_dib(8, -8, 32);
    HDC source_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source_dc, source.bitmap);
    RECT all{0, 0, 8, 8};
    HBRUSH source_brush = CreateSolidBrush(c.source);
    FillRect(source_dc, &all, source_brush);
    paint(c.destination);
    HBRUSH brush = CreateSolidBrush(c.brush);
    HGDIOBJ old_brush = SelectObject(dc_, brush);

    ASSERT_TRUE(BitBlt(dc_, 4, 4, 8, 8, source_dc, 0, 0, c.rop));
    EXPECT_EQ(pixel(4, 4), c.expected) << c.name;
    EXPECT_EQ(pixel(11, 11), c.expected) << c.name;
    // The blit covers 4 to 11 on both axes, so (12, 12) is the first pixel past its far corner and
    // must keep the old colour.
    EXPECT_EQ(pixel(12, 12), c.destination) << c.name;

    SelectObject(dc_, old_brush);
    DeleteObject(brush);
    DeleteObject(source_brush);
    SelectObject(source_dc, old);
    DeleteDC(source_dc);
    DeleteObject(source.bitmap);
}

// The operations work bit by bit, so each channel can be checked alone. For SRCAND, 0x0f & 0xff =
// 0x0f, 0xf0 & 0x33 = 0x30 and 0x3c & 0x0f = 0x0c. PATINVERT uses destination and brush: 0xf0 ^
// 0xff = 0x0f. The names become parts of test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    EachRasterOperation, Rops,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, RGB(0x12, 0x34, 0x56), RGB(0xf0, 0x0f, 0xaa), 0, RGB(0x12, 0x34, 0x56)},
                      RopCase{"SRCAND", SRCAND, RGB(0x0f, 0xf0, 0x3c), RGB(0xff, 0x33, 0x0f), 0, RGB(0x0f, 0x30, 0x0c)},
                      RopCase{"SRCPAINT", SRCPAINT, RGB(0x0f, 0xf0, 0x30), RGB(0xf0, 0x03, 0x0f), 0, RGB(0xff, 0xf3, 0x3f)},
                      RopCase{"SRCINVERT", SRCINVERT, RGB(0xff, 0x0f, 0x00), RGB(0x0f, 0x0f, 0x55), 0, RGB(0xf0, 0x00, 0x55)},
                      RopCase{"NOTSRCCOPY", NOTSRCCOPY, RGB(0x00, 0xff, 0x0f), RGB(1, 2, 3), 0, RGB(0xff, 0x00, 0xf0)},
                      RopCase{"DSTINVERT", DSTINVERT, 0, RGB(0x00, 0x80, 0xff), 0, RGB(0xff, 0x7f, 0x00)},
                      RopCase{"BLACKNESS", BLACKNESS, RGB(9, 9, 9), RGB(200, 100, 50), 0, RGB(0, 0, 0)},
                      RopCase{"WHITENESS", WHITENESS, RGB(9, 9, 9), RGB(200, 100, 50), 0, RGB(255, 255, 255)},
                      RopCase{"PATCOPY", PATCOPY, RGB(9, 9, 9), RGB(200, 100, 50), RGB(1, 2, 3), RGB(1, 2, 3)},
                      RopCase{"PATINVERT", PATINVERT, RGB(9, 9, 9), RGB(0xf0, 0xf0, 0xf0), RGB(0xff, 0x0f, 0x00),
                              RGB(0x0f, 0xff, 0xf0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Drawing, StretchBltRepeatsEachSourcePixel)
{
    Dib source = make_dib(2, -1, 32);
    // A 32-bit DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so this is red and the next
    // one blue.
    static_cast<DWORD *>(source.bits)[0] = 0x00ff0000;
    static_cast<DWORD *>(source.bits)[1] = 0x000000ff;
    HDC source_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source_dc, source.bitmap);
    // Two pixels stretched to 8 x 4 give each a 4 x 4 block: red in columns 0 to 3, blue in 4 to
    // 7, and column 8 untouched.
    ASSERT_TRUE(StretchBlt(dc_, 0, 0, 8, 4, source_dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(pixel(4, 0), RGB(0, 0, 255));
    EXPECT_EQ(pixel(7, 3), RGB(0, 0, 255));
    EXPECT_EQ(pixel(8, 0), RGB(255, 255, 255));
    SelectObject(source_dc, old);
    DeleteDC(source_dc);
    DeleteObject(source.bitmap);
}

// A mask's 0 bits take the destination's text colour, its 1 bits the background colour.
TEST_F(Drawing, MonochromeBitmapIsColouredByTheDestinationColours)
{
    // CreateBitmap takes rows padded to a WORD, hence the second byte. 0xf0 sets pixels 0 to 3 of
    // the first row, and 0x0f sets pixels 4 to 7 of the second.
    const BYTE rows[2][2] = {{0xf0, 0}, {0x0f, 0}};
    HBITMAP mask = CreateBitmap(8, 2, 1, 1, rows);
    HDC mask_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mask_dc, mask);
    SetTextColor(dc_, RGB(255, 0, 0));
    SetBkColor(dc_, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dc_, 0, 0, 8, 2, mask_dc, 0, 0, SRCCOPY));
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(pixel(4, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(7, 1), RGB(0, 0, 255));
    SelectObject(mask_dc, old);
    DeleteDC(mask_dc);
    DeleteObject(mask);
}

// Changes one pixel through the bits pointer, behind the device context's back, then blits from
// that context. A cached copy of the surface would still show white at pixel 0.
TEST_F(Drawing, WritesToTheBitsAreSeenByTheNextBlit)
{
    static_cast<DWORD *>(dib_.bits)[0] = 0x0000ff00;
    Dib copy = make_dib(4, -4, 32);
    HDC copy_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(copy_dc, copy.bitmap);
    ASSERT_TRUE(BitBlt(copy_dc, 0, 0, 4, 4, dc_, 0, 0, SRCCOPY));
    // The mask drops the fourth byte, which holds no colour and is not under test.
    EXPECT_EQ(static_cast<DWORD *>(copy.bits)[0] & 0xffffff, 0x0000ff00u);
    EXPECT_EQ(static_cast<DWORD *>(copy.bits)[1] & 0xffffff, 0x00ffffffu);
    SelectObject(copy_dc, old);
    DeleteDC(copy_dc);
    DeleteObject(copy.bitmap);
}

TEST_F(Drawing, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc_, brush);
    ASSERT_TRUE(Rectangle(dc_, 2, 2, 10, 8));
    // The default black pen draws the outline inside the box, so its far corner is (9, 7) and not
    // (10, 8).
    EXPECT_EQ(pixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(pixel(9, 7), RGB(0, 0, 0));
    EXPECT_EQ(pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(pixel(10, 8), RGB(255, 255, 255));

    // With no pen the filled area ends one pixel sooner on the right and bottom: 20 to 28, leaving
    // 29 white.
    HGDIOBJ old_pen = SelectObject(dc_, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(dc_, 20, 20, 30, 30));
    EXPECT_EQ(pixel(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(pixel(28, 28), RGB(255, 0, 0));
    EXPECT_EQ(pixel(29, 29), RGB(255, 255, 255));
    SelectObject(dc_, old_pen);
    SelectObject(dc_, old_brush);
    DeleteObject(brush);
}

TEST_F(Drawing, EllipseStaysInsideItsBox)
{
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    HGDIOBJ old = SelectObject(dc_, brush);
    ASSERT_TRUE(Ellipse(dc_, 10, 10, 30, 26));
    // ink() counts the black outline as well as the green fill, so this bounds the whole figure.
    EXPECT_TRUE(within(ink(), RECT{10, 10, 30, 26}));
    EXPECT_EQ(pixel(20, 18), RGB(0, 128, 0));
    EXPECT_EQ(pixel(10, 10), RGB(255, 255, 255));
    SelectObject(dc_, old);
    DeleteObject(brush);
}

TEST_F(Drawing, LineToLeavesItsLastPointUndrawn)
{
    MoveToEx(dc_, 0, 5, nullptr);
    ASSERT_TRUE(LineTo(dc_, 10, 5));
    EXPECT_EQ(pixel(0, 5), RGB(0, 0, 0));
    EXPECT_EQ(pixel(9, 5), RGB(0, 0, 0));
    EXPECT_EQ(pixel(10, 5), RGB(255, 255, 255));
    // The end point is not painted, yet it becomes the current position, which MoveToEx hands
    // back.
    POINT previous{};
    MoveToEx(dc_, 0, 0, &previous);
    EXPECT_EQ(previous.x, 10);
    EXPECT_EQ(previous.y, 5);
}

TEST_F(Drawing, OriginsMoveWhereLogicalPointsLand)
{
    SetViewportOrgEx(dc_, 10, 10, nullptr);
    SetWindowOrgEx(dc_, 3, 0, nullptr);
    SetPixel(dc_, 0, 0, RGB(0, 0, 255));
    // Device point = logical point - window origin + viewport origin: x is 0 - 3 + 10 = 7 and y is
    // 0 - 0 + 10 = 10. pixel() takes device points, while GetPixel below goes through the same
    // mapping as SetPixel.
    EXPECT_EQ(pixel(7, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(0, 0, 255));
}

TEST_F(Drawing, ClipRectangleCutsDrawing)
{
    EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 5, 5), SIMPLEREGION);
    paint(RGB(0, 0, 0));
    EXPECT_EQ(pixel(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(pixel(5, 5), RGB(255, 255, 255));
    // A null region removes the clip, so the same full-size paint now reaches (5, 5).
    EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
    paint(RGB(0, 0, 0));
    EXPECT_EQ(pixel(5, 5), RGB(0, 0, 0));
}

TEST_F(Drawing, GradientRunsFromTheFirstColourToTheSecond)
{
    // TRIVERTEX channels are 16 bits wide with the colour in the high byte, so 0xff00 is full
    // intensity. The mesh names the two corners by index and serves both fills.
    TRIVERTEX ends[2] = {{0, 0, 0xff00, 0, 0, 0}, {width, 10, 0, 0, 0xff00, 0}};
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(dc_, ends, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(pixel(0, 5), RGB(255, 0, 0));
    // The second colour has to be reached on the last covered pixel, x = 63, not on the excluded
    // edge at 64.
    EXPECT_EQ(pixel(width - 1, 5), RGB(0, 0, 255));
    EXPECT_EQ(pixel(0, 10), RGB(255, 255, 255));

    TRIVERTEX down[2] = {{0, 20, 0, 0xff00, 0, 0}, {10, 40, 0, 0, 0, 0}};
    ASSERT_TRUE(GradientFill(dc_, down, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(pixel(5, 20), RGB(0, 255, 0));
    EXPECT_EQ(pixel(5, 39), RGB(0, 0, 0));
}

TEST_F(Drawing, FocusRectangleDrawnTwiceLeavesNothing)
{
    // The focus rectangle is dotted and drawn by XOR: white turns black at every other pixel, and
    // a second pass puts it back.
    RECT box{4, 4, 20, 12};
    ASSERT_TRUE(DrawFocusRect(dc_, &box));
    EXPECT_EQ(pixel(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(pixel(5, 4), RGB(255, 255, 255));
    ASSERT_TRUE(DrawFocusRect(dc_, &box));
    // ink() starts with right at 0 and raises it only for a changed pixel, so 0 means that none
    // was found.
    EXPECT_EQ(ink().right, 0);
}

TEST_F(Drawing, SunkenEdgeIsDarkAboveAndLightBelow)
{
    RECT box{0, 0, 20, 20};
    ASSERT_TRUE(DrawEdge(dc_, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    // The sunken edge is two pixels thick, with the outer line at 0 and 19 and the inner one at 1
    // and 18. BF_ADJUST then shrinks the box by 2 on each side, from 20 to 18 at the bottom.
    EXPECT_EQ(pixel(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(pixel(19, 19), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pixel(18, 18), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 18);
}

TEST_F(Drawing, SaveDcKeepsColoursAndObjectsUntilRestored)
{
    HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
    int level = SaveDC(dc_);
    ASSERT_EQ(level, 1);
    SetTextColor(dc_, RGB(1, 2, 3));
    SelectObject(dc_, brush);
    // -1 restores the most recent save and removes it, which is why asking for level 1 afterwards
    // fails.
    ASSERT_TRUE(RestoreDC(dc_, -1));
    EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BITMAP), dib_.bitmap);
    EXPECT_FALSE(RestoreDC(dc_, 1));
}

} // namespace
