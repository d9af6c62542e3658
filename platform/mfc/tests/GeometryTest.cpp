/*
 * Checks the arithmetic of CRect, CPoint and CSize. A table of rectangle pairs drives intersection
 * and union through both the methods and the operators, and single values cover moving, resizing,
 * hit testing and mouse coordinates. No window is needed.
 */
#include <atltypes.h>

#include <gtest/gtest.h>

namespace {

// One pair of rectangles with the intersection and the union expected of them; the name identifies
// the row in a failure.
struct Meeting {
    const char *name;
    CRect first, second, common, both;
};

// Edges are half-open: rectangles that only touch have nothing in common.
const Meeting meetings[] = {
    {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 15}, {5, 5, 10, 10}, {0, 0, 20, 15}},
    {"one inside the other", {0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}, {0, 0, 100, 100}},
    {"touching at an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}},
    {"apart", {0, 0, 5, 5}, {50, 50, 60, 60}, {0, 0, 0, 0}, {0, 0, 60, 60}},
    {"one empty", {3, 3, 3, 9}, {1, 2, 4, 5}, {0, 0, 0, 0}, {1, 2, 4, 5}},
    {"negative places", {-20, -20, -5, -5}, {-10, -30, 0, -10}, {-10, -20, -5, -10}, {-20, -30, 0, -5}},
};

TEST(CRect, IntersectionAndUnionFollowTheHalfOpenEdges)
{
    for (const Meeting &one : meetings) {
        CRect common, both;
        // The result says whether there is an intersection, so it must be false just where the
        // expected one is empty. The empty result itself is all zeros.
        EXPECT_EQ(common.IntersectRect(one.first, one.second), !one.common.IsRectEmpty()) << one.name;
        EXPECT_EQ(common, one.common) << one.name;
        EXPECT_EQ(one.first & one.second, one.common) << one.name;
        // True for every row because at least one of the two has an area. An empty rectangle adds
        // nothing to the union, even if its edges lie outside the other.
        EXPECT_TRUE(both.UnionRect(one.first, one.second)) << one.name;
        EXPECT_EQ(both, one.both) << one.name;
        EXPECT_EQ(one.first | one.second, one.both) << one.name;
    }
}

TEST(CRect, MovesGrowsAndMeasures)
{
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_EQ(rect.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    // Left and top edges belong to the rectangle, right and bottom edges do not.
    EXPECT_FALSE(rect.PtInRect(CPoint(110, 20)));
    EXPECT_FALSE(rect.PtInRect(CPoint(10, 70)));
    rect.OffsetRect(-10, 5);
    EXPECT_EQ(rect, CRect(0, 25, 100, 75));
    rect.InflateRect(2, 3);
    EXPECT_EQ(rect, CRect(-2, 22, 102, 78));
    // Each side has its own amount: -2 + 2 = 0, 22 + 3 = 25, 102 - 4 = 98 and 78 - 5 = 73.
    rect.DeflateRect(2, 3, 4, 5);
    EXPECT_EQ(rect, CRect(0, 25, 98, 73));
    // Moves without resizing: 98 by 48 from (5, 5) ends at (103, 53).
    rect.MoveToXY(5, 5);
    EXPECT_EQ(rect, CRect(5, 5, 103, 53));
    CRect reversed(30, 40, 10, 20);
    // A right edge left of the left edge counts as empty until NormalizeRect swaps the two.
    EXPECT_TRUE(reversed.IsRectEmpty());
    reversed.NormalizeRect();
    EXPECT_EQ(reversed, CRect(10, 20, 30, 40));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    EXPECT_EQ(CRect(1, 2, 3, 4) + CPoint(10, 10), CRect(11, 12, 13, 14));
}

TEST(CPoint, TakesTheSignedCoordinatesOfAMouseMessage)
{
    // Each coordinate is a 16-bit half read as signed, so 65535 becomes -1. This matters for a
    // mouse left of or above the window.
    CPoint point(MAKELPARAM(-3, 65535));
    EXPECT_EQ(point, CPoint(-3, -1));
    EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
    EXPECT_EQ(CPoint(5, 7) + CSize(1, 1), CPoint(6, 8));
}

} // namespace
