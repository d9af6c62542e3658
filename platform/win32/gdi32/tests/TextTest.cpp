/*
 * Exercises text measuring and drawing against each other. Each test measures a string, draws it
 * into the fixture's surface, or does both, and then compares the bounds of the marked pixels with
 * the measured size. The fixture selects one small font and a transparent background for every
 * test, so the expectations are mostly relations between measurements and hardly ever fixed pixel
 * sizes.
 */
#include "DibFixture.h"

#include <cstring>
#include <string>

namespace {

class Text : public DibTest {
protected:
    void SetUp() override
    {
        DibTest::SetUp();
        // A negative height asks for a character height of 11 pixels, without the internal
        // leading; a positive one would set the whole cell height.
        font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                            "MS Sans Serif");
        old_font_ = SelectObject(dc_, font_);
        SetBkMode(dc_, TRANSPARENT);
    }

    void TearDown() override
    {
        // The font must leave the device context before it is deleted, and both must happen before
        // the base fixture is torn down.
        SelectObject(dc_, old_font_);
        DeleteObject(font_);
        DibTest::TearDown();
    }

    SIZE extent(const char *text)
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &size));
        return size;
    }

    // DT_CALCRECT makes DrawTextA adjust its rectangle without drawing, so the surface stays
    // untouched. The box is taken by value, and the adjusted copy is returned.
    RECT calculated(const char *text, RECT box, UINT format)
    {
        EXPECT_GT(DrawTextA(dc_, text, -1, &box, format | DT_CALCRECT), 0);
        return box;
    }

    HFONT font_ = nullptr;
    HGDIOBJ old_font_ = nullptr;
};

TEST_F(Text, TextOutDrawsInsideItsExtent)
{
    SIZE size = extent("Volume");
    ASSERT_TRUE(TextOutA(dc_, 10, 5, "Volume", 6));
    RECT drawn = ink();
    EXPECT_LT(drawn.left, drawn.right) << "nothing drawn";
    EXPECT_TRUE(within(drawn, RECT{10, 5, 10 + size.cx, 5 + size.cy}));
}

TEST_F(Text, OpaqueBackgroundFillsTheCell)
{
    // An opaque background paints the whole character cell, so the marked area must reach the
    // measured size exactly, not merely stay within it.
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(0, 0, 255));
    SIZE size = extent("Mount");
    ASSERT_TRUE(TextOutA(dc_, 0, 0, "Mount", -1));
    RECT cell = ink();
    EXPECT_EQ(cell.right, size.cx);
    EXPECT_EQ(cell.bottom, size.cy);
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 255));
}

TEST_F(Text, MetricsOfAMappedDialogFontAreThoseOfAnEightPointFace)
{
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(dc_, &metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GE(metrics.tmHeight, 12);
    EXPECT_LE(metrics.tmHeight, 14);
    EXPECT_GE(metrics.tmAveCharWidth, 4);
    EXPECT_LE(metrics.tmAveCharWidth, 7);
    EXPECT_EQ(extent("").cx, 0);
    // Widths must add up across a split, which holds only when no kerning or rounding happens
    // between the characters.
    EXPECT_EQ(extent("ab").cx + extent("cd").cx, extent("abcd").cx);
}

TEST_F(Text, CalculatedRectangleHoldsWhatIsDrawn)
{
    // The box starts at (4, 4), so its extent is compared as differences and not as right and
    // bottom alone.
    RECT box = calculated("Dismount all", RECT{4, 4, 60, 40}, DT_LEFT | DT_SINGLELINE);
    SIZE size = extent("Dismount all");
    EXPECT_EQ(box.right - box.left, size.cx);
    EXPECT_EQ(box.bottom - box.top, size.cy);
    DrawTextA(dc_, "Dismount all", -1, &box, DT_LEFT | DT_SINGLELINE);
    EXPECT_TRUE(within(ink(), box));
}

TEST_F(Text, CentredTextIsCentredBothWays)
{
    RECT box{0, 0, width, height};
    DrawTextA(dc_, "OK", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SIZE size = extent("OK");
    // The halves round down, so one pixel is added on the far sides. With a width of 100 and text
    // 13 wide, the cell runs from 43 to 57.
    RECT cell{(width - size.cx) / 2, (height - size.cy) / 2, (width + size.cx) / 2 + 1, (height + size.cy) / 2 + 1};
    EXPECT_TRUE(within(ink(), cell));
}

TEST_F(Text, RightAlignedTextEndsAtTheRightEdge)
{
    RECT box{0, 0, 50, 20};
    DrawTextA(dc_, "Size", -1, &box, DT_RIGHT | DT_SINGLELINE);
    SIZE size = extent("Size");
    EXPECT_TRUE(within(ink(), RECT{50 - size.cx, 0, 50, size.cy}));
}

TEST_F(Text, WordBreakWrapsWithinTheWidth)
{
    const char *sentence = "the quick brown fox jumps over the lazy dog";
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    // The height starts at 0 because the calculation extends the bottom to fit as many lines as
    // the width of 60 forces.
    RECT box = calculated(sentence, RECT{0, 0, 60, 0}, DT_WORDBREAK);
    EXPECT_LE(box.right, 60);
    EXPECT_GT(box.bottom, metrics.tmHeight);
    // Wrapped lines are stacked at the font's height, with no extra space between them.
    EXPECT_EQ(box.bottom % metrics.tmHeight, 0);
    DrawTextA(dc_, sentence, -1, &box, DT_WORDBREAK);
    EXPECT_TRUE(within(ink(), box));

    // Without DT_SINGLELINE a newline starts a new line, even though wrapping is not asked for.
    RECT lines = calculated("one\ntwo", RECT{0, 0, 60, 0}, 0);
    EXPECT_EQ(lines.bottom, 2 * metrics.tmHeight);
}

TEST_F(Text, EndEllipsisCutsTextToTheWidth)
{
    const char *path = "C:\\Documents and Settings\\volume.kv";
    // Makes sure the text is really too wide, or the ellipsis would never be needed.
    ASSERT_GT(extent(path).cx, 50);
    RECT box = calculated(path, RECT{0, 0, 50, 20}, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(box.right, 50);
    // Wider than the dots alone, so some of the path must have been kept before them.
    EXPECT_GT(box.right, extent("...").cx);
}

// The ampersand marks the character to underline and is not drawn itself; two show one.
TEST_F(Text, PrefixUnderlinesTheMarkedCharacter)
{
    EXPECT_EQ(calculated("A&&B", RECT{0, 0, 60, 20}, DT_SINGLELINE).right, extent("A&B").cx);
    EXPECT_EQ(calculated("&Open", RECT{0, 0, 60, 20}, DT_SINGLELINE).right, extent("Open").cx);
    EXPECT_EQ(calculated("&Open", RECT{0, 0, 60, 20}, DT_SINGLELINE | DT_NOPREFIX).right, extent("&Open").cx);

    RECT box{0, 0, width, 20};
    DrawTextA(dc_, "Menu", -1, &box, DT_SINGLELINE);
    RECT plain = ink();
    // Clears the first drawing, so the second bounds come from the marked text alone.
    paint(RGB(255, 255, 255));
    DrawTextA(dc_, "&Menu", -1, &box, DT_SINGLELINE);
    RECT marked = ink();
    // The underline lies below the letters of "Menu", none of which descends, so it alone pushes
    // the bottom down.
    EXPECT_GT(marked.bottom, plain.bottom);
    // The bottom bound is exclusive, so the last marked row is one above it.
    LONG underline_row = marked.bottom - 1;
    LONG m_width = extent("M").cx;
    EXPECT_EQ(pixel(1, underline_row), RGB(0, 0, 0));
    // Just past the M the row is blank again: only the marked character is underlined.
    EXPECT_EQ(pixel(m_width + 1, underline_row), RGB(255, 255, 255));
}

TEST_F(Text, ClippedExtTextOutStaysInItsRectangle)
{
    RECT box{0, 0, 12, 8};
    SetBkColor(dc_, RGB(0, 255, 0));
    // With an empty string only the rectangle is filled. Its right and bottom edges are exclusive,
    // so (11, 7) is the last pixel coloured.
    ASSERT_TRUE(ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &box, "", 0, nullptr));
    EXPECT_EQ(pixel(11, 7), RGB(0, 255, 0));
    EXPECT_EQ(pixel(12, 8), RGB(255, 255, 255));
    // The green fill would otherwise count as drawn pixels in the bounds below.
    paint(RGB(255, 255, 255));
    ASSERT_TRUE(ExtTextOutA(dc_, 0, 0, ETO_CLIPPED, &box, "Wide text", 9, nullptr));
    RECT drawn = ink();
    EXPECT_LT(drawn.left, drawn.right) << "nothing drawn";
    EXPECT_TRUE(within(drawn, box));
}

} // namespace
