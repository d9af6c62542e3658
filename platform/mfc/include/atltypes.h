// CPoint, CSize and CRect: the Windows records with their arithmetic. A rectangle includes its
// left and top edges and excludes its right and bottom ones, as every window rectangle does.
#pragma once

#include <windows.h>

#include <algorithm>

// Gives the Windows size, point and rectangle records value arithmetic while leaving them usable
// wherever the plain records are expected. The operators tie the types together: the difference of
// two points is a size, and a point shifted by a size is a point again. A rectangle stores just
// its four sides and does not keep them in order, so its width or height can be negative. The
// emptiness test treats crossed or touching sides alike, and intersection and union rest on that
// test.
class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int initCX, int initCY) : tagSIZE{initCX, initCY} {}
    CSize(SIZE initSize) : tagSIZE(initSize) {}

    BOOL operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    BOOL operator!=(SIZE size) const { return !(*this == size); }
    CSize operator+(SIZE size) const { return {cx + size.cx, cy + size.cy}; }
    CSize operator-(SIZE size) const { return {cx - size.cx, cy - size.cy}; }
    CSize operator-() const { return {-cx, -cy}; }
};

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int initX, int initY) : tagPOINT{initX, initY} {}
    CPoint(POINT initPt) : tagPOINT(initPt) {}
    // The packed coordinates of a mouse message's lParam, signed as they come.
    explicit CPoint(LPARAM dwPoint) : tagPOINT{GET_X_LPARAM(dwPoint), GET_Y_LPARAM(dwPoint)} {}

    void Offset(int xOffset, int yOffset)
    {
        x += xOffset;
        y += yOffset;
    }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const { return !(*this == point); }
    CPoint operator+(SIZE size) const { return {x + size.cx, y + size.cy}; }
    CPoint operator-(SIZE size) const { return {x - size.cx, y - size.cy}; }
    // The way from the given point to this one, so the sign matters: (10, 4) minus (3, 6) is the
    // size (7, -2).
    CSize operator-(POINT point) const { return {x - point.x, y - point.y}; }
    CPoint &operator+=(SIZE size)
    {
        Offset(size);
        return *this;
    }
};

class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT &srcRect) : tagRECT(srcRect) {}
    // Reads through the pointer unchecked, so it must not be null; the same holds for CopyRect,
    // which comes through here.
    CRect(LPCRECT lpSrcRect) : tagRECT(*lpSrcRect) {}
    CRect(POINT point, SIZE size) : tagRECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative while left and right are crossed, until NormalizeRect swaps them.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // The division rounds toward zero: sides 10 and 15 give 12, while -3 and 0 give -1.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Hands out this object's own sides, not a copy, so a function that fills a RECT writes
    // straight into it.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty means no area, null means four zeros: 5, 5, 5, 9 is empty but not null.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const
    {
        // In 0, 0, 10, 10 the point (9, 9) is inside and (10, 9) is not, so two rectangles sharing
        // an edge never both claim a point.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    BOOL EqualRect(LPCRECT lpRect) const
    {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
    }
    BOOL operator==(const RECT &rect) const { return EqualRect(&rect); }
    BOOL operator!=(const RECT &rect) const { return !EqualRect(&rect); }

    void SetRect(int x1, int y1, int x2, int y2) { *this = CRect(x1, y1, x2, y2); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT lpSrcRect) { *this = CRect(lpSrcRect); }
    void OffsetRect(int x, int y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // Shifts by the distance from the present corner, so width and height stay as they are.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void InflateRect(int x, int y)
    {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the sides from crossing: a width of 10 deflated by 6 becomes -2, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // The common part of both; an empty rectangle at the origin when they do not meet.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        // Worked out apart before this object is written, so either argument may be this rectangle
        // itself. 0, 0, 10, 10 with 5, 5, 20, 20 gives 5, 5, 10, 10; with 10, 0, 20, 10 both left
        // and right come to 10, which is empty.
        CRect common(std::max(lpRect1->left, lpRect2->left), std::max(lpRect1->top, lpRect2->top),
                     std::min(lpRect1->right, lpRect2->right), std::min(lpRect1->bottom, lpRect2->bottom));
        *this = common.IsRectEmpty() ? CRect() : common;
        return !IsRectEmpty();
    }
    // The smallest rectangle holding both; an empty one does not count.
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        // Copied first, so either argument may be this rectangle itself. An empty one has to be
        // left out because its sides would stretch the result: 0, 0, 0, 0 with 50, 50, 60, 60
        // stays 50, 50, 60, 60 and does not reach back to the origin.
        CRect first(lpRect1), second(lpRect2);
        if (first.IsRectEmpty())
            *this = second.IsRectEmpty() ? CRect() : second;
        else if (second.IsRectEmpty())
            *this = first;
        else
            *this = CRect(std::min(first.left, second.left), std::min(first.top, second.top),
                          std::max(first.right, second.right), std::max(first.bottom, second.bottom));
        return !IsRectEmpty();
    }
    CRect operator&(const RECT &rect) const
    {
        CRect result;
        result.IntersectRect(this, &rect);
        return result;
    }
    CRect operator|(const RECT &rect) const
    {
        CRect result;
        result.UnionRect(this, &rect);
        return result;
    }
    CRect operator+(POINT point) const
    {
        CRect result(*this);
        result.OffsetRect(point);
        return result;
    }
    CRect operator-(POINT point) const
    {
        CRect result(*this);
        result.OffsetRect(-point.x, -point.y);
        return result;
    }
};
