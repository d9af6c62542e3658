// CClientDC and CWindowDC over GetDC and GetWindowDC: they draw on the backing's surface for the
// window and give it back when they go.
#include <afxwin.h>

#include "SurfaceBacking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mfc_test::SurfaceBacking;

class WindowDc : public ::testing::Test {
protected:
    void SetUp() override { win32::ui::set_backing(&surfaces); }
    void TearDown() override
    {
        window.DestroyWindow();
        win32::ui::set_backing(nullptr);
        CWnd::DeleteTempMap();
    }

    SurfaceBacking surfaces;
    CWnd window;
};

constexpr COLORREF mounted_green = RGB(0, 160, 0);

TEST_F(WindowDc, AClientContextDrawsOnTheWindowsSurfaceAndIsGivenBackWhenItGoes)
{
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Drawn", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    surfaces.told.clear();
    {
        CClientDC dc(&window);
        ASSERT_NE(dc.m_hDC, nullptr);
        EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);
        // Pixels go to the bitmap itself; fills would need a painting of Qt's behind the bitmap.
        dc.SetPixel(12, 7, mounted_green);
        EXPECT_EQ(surfaces.told, std::vector<std::string>{"begin 40x30"});
    }
    EXPECT_EQ(surfaces.told, (std::vector<std::string>{"begin 40x30", "end"}));
    EXPECT_EQ(surfaces.painted, window.m_hWnd);
    EXPECT_EQ(surfaces.pixel(12, 7), mounted_green);
    EXPECT_NE(surfaces.pixel(11, 7), mounted_green);
}

TEST_F(WindowDc, AWindowContextCountsFromTheWindowsCornerOverItsFrame)
{
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 100, nullptr,
                                nullptr));
    CRect frame;
    window.GetWindowRect(frame);
    CRect client;
    window.GetClientRect(client);
    window.ClientToScreen(client);
    int dx = client.left - frame.left;
    int dy = client.top - frame.top;
    ASSERT_GT(dy, 0) << "a captioned window has a frame above its client area";
    {
        CWindowDC dc(&window);
        ASSERT_NE(dc.m_hDC, nullptr);
        // The client area's top left pixel, in the window's own coordinates.
        dc.SetPixel(dx + 1, dy + 1, mounted_green);
    }
    EXPECT_EQ(surfaces.pixel(1, 1), mounted_green);
}

TEST_F(WindowDc, OnlyAContextGivenForTheWindowIsReleasedForIt)
{
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Drawn", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    HDC dc = ::GetDC(window.m_hWnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(::ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(::ReleaseDC(window.m_hWnd, dc), 1);
    EXPECT_EQ(::ReleaseDC(window.m_hWnd, dc), 0) << "released already";

    // The screen's context measures text and is a memory context of its own.
    CClientDC screen(nullptr);
    ASSERT_NE(screen.m_hDC, nullptr);
    EXPECT_GT(screen.GetDeviceCaps(LOGPIXELSY), 0);
    EXPECT_GT(screen.GetTextExtent("Mount").cx, 0);
}

} // namespace

// A picture is drawn through a memory context made beside the window's; what the first selection
// gives back is the context's own one-pixel bitmap, put back before the context goes.
TEST_F(WindowDc, AMemoryContextBesideTheWindowsStartsWithItsOwnOnePixelBitmap)
{
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Drawn", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    CClientDC client(&window);
    CDC picture;
    ASSERT_TRUE(picture.CreateCompatibleDC(&client));
    CBitmap drawn;
    ASSERT_TRUE(drawn.CreateCompatibleBitmap(&client, 16, 16));
    CBitmap *previous = picture.SelectObject(&drawn);
    ASSERT_NE(previous, nullptr);
    BITMAP own{};
    ASSERT_TRUE(previous->GetBitmap(&own));
    EXPECT_EQ(own.bmWidth, 1);
    EXPECT_EQ(own.bmHeight, 1);
    EXPECT_EQ(own.bmBitsPixel, 1);
    EXPECT_EQ(picture.SelectObject(previous)->m_hObject, drawn.m_hObject);
}

TEST(CDCSelection, SelectingNoObjectFailsAndKeepsWhatIsSelected)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap *>(nullptr)), nullptr);
    EXPECT_EQ(dc.SelectObject(static_cast<CFont *>(nullptr)), nullptr);
    EXPECT_EQ(dc.SelectObject(static_cast<CBrush *>(nullptr)), nullptr);
    EXPECT_EQ(dc.SelectObject(static_cast<CPen *>(nullptr)), nullptr);
    EXPECT_EQ(GetCurrentObject(dc.m_hDC, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}
