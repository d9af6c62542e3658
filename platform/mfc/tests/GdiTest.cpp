/*
 * Checks how the MFC wrappers for device contexts, brushes, pens and fonts deal with the GDI
 * handles beneath them. Selections are followed from a fresh device context and back, handles are
 * looked at after their owners have gone, and a point size is worked out in pixels. The last test
 * sends a real window through one WM_PAINT to see that CPaintDC ends the need to paint. Handle
 * types from GetObjectType tell whether an object still exists.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

namespace {

TEST(CDCSelection, EachSelectionAnswersWithTheObjectBeforeIt)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBrush red(RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush *before = dc.SelectObject(&red);
    ASSERT_NE(before, nullptr);
    // A new memory device context starts with the stock white brush and black pen selected.
    EXPECT_EQ(before->m_hObject, GetStockObject(WHITE_BRUSH));
    CPen *pen_before = dc.SelectObject(&blue);
    ASSERT_NE(pen_before, nullptr);
    EXPECT_EQ(pen_before->m_hObject, GetStockObject(BLACK_PEN));
    // The old objects go back in before the test ends, because blue and red are destroyed before
    // dc and GDI objects should not be deleted while selected.
    EXPECT_EQ(dc.SelectObject(before)->m_hObject, red.m_hObject);
    dc.SelectObject(pen_before);
    // The stand-ins for the stock objects go at idle time without taking the objects along.
    CWnd::DeleteTempMap();
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    // A device context that has its own CDC is found as that very object, even after the temporary
    // ones were cleared.
    EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);
}

TEST(GdiObjects, AnObjectDeletesItsHandleWhenItGoesUnlessDetached)
{
    // Kept outside the block so that the handles can be asked about after their objects are gone.
    HGDIOBJ deleted = nullptr;
    HGDIOBJ kept = nullptr;
    {
        CBrush brush(RGB(1, 2, 3));
        deleted = brush.m_hObject;
        CPen pen(PS_SOLID, 2, RGB(4, 5, 6));
        // Detach passes the handle to the caller, who has to delete it, as the end of the test
        // does.
        kept = pen.Detach();
        EXPECT_EQ(GetObjectType(deleted), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(GetObjectType(deleted), 0u);
    EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_PEN));
    DeleteObject(kept);
}

TEST(GdiObjects, APointFontIsSizedForTheScreensPixelsPerInch)
{
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Tahoma"));
    LOGFONTA described{};
    ASSERT_GT(font.GetLogFont(&described), 0);
    HDC screen = CreateCompatibleDC(nullptr);
    int pixels_per_inch = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    // The size is in tenths of a point, 720 to the inch, and 360 rounds to the nearest pixel. At
    // 96 pixels per inch that is (8640 + 360) / 720 = 12, so -12; the minus sign asks for
    // character height rather than cell height.
    EXPECT_EQ(described.lfHeight, -((90 * pixels_per_inch + 360) / 720));
    EXPECT_STREQ(described.lfFaceName, "Tahoma");
}

class CPaintedWnd : public CWnd {
public:
    int paints = 0;

protected:
    afx_msg void OnPaint()
    {
        // Its constructor begins the painting and its destructor ends it, which marks the window
        // as valid. Without it WM_PAINT would keep coming.
        CPaintDC dc(this);
        paints += dc.m_hDC != nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(CPaintDC, PaintingValidatesTheWindow)
{
    CPaintedWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Paint", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    window.Invalidate();
    // Sends WM_PAINT straight to the window when something needs painting, so no message loop is
    // needed.
    window.UpdateWindow();
    EXPECT_EQ(window.paints, 1);
    RECT left{};
    EXPECT_FALSE(GetUpdateRect(window.m_hWnd, &left, FALSE));
    window.DestroyWindow();
}

} // namespace
