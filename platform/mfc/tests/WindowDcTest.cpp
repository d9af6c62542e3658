// CClientDC and CWindowDC over GetDC and GetWindowDC: they draw on the backing's surface for the
// window and give it back when they go.
#include <afxwin.h>

#include "win32/user32/Backing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A backing whose paint surface is a bitmap of the client area's size, kept after the paint
// so the test can look at what was drawn.
class SurfaceBacking final : public win32::ui::Backing {
public:
    ~SurfaceBacking() override
    {
        if (surface_)
            DeleteObject(surface_);
    }

    void window_created(const win32::ui::BackedWindow &) override {}
    void window_destroyed(HWND) override {}
    void window_moved(HWND, const RECT &) override {}
    void window_reparented(HWND, HWND) override {}
    void window_shown(HWND, bool) override {}
    void window_enabled(HWND, bool) override {}
    void window_retitled(HWND, const std::string &) override {}
    void window_z_ordered(HWND, HWND) override {}
    void window_focused(HWND) override {}
    void control_changed(HWND) override {}
    void repaint_requested(HWND, const RECT &) override {}
    HDC begin_paint(HWND window, const RECT &area) override
    {
        told.push_back("begin " + std::to_string(area.right) + "x" + std::to_string(area.bottom));
        if (!surface_)
            surface_ = CreateBitmap(area.right, area.bottom, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, surface_);
        painted = window;
        return dc;
    }
    void end_paint(HWND, HDC dc) override
    {
        told.push_back("end");
        DeleteDC(dc);
    }
    std::unique_ptr<win32::ui::EventWait> event_wait_for_this_thread() override
    {
        return win32::ui::make_condition_wait();
    }

    COLORREF pixel(int x, int y) const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ before = SelectObject(dc, surface_);
        COLORREF colour = GetPixel(dc, x, y);
        SelectObject(dc, before);
        DeleteDC(dc);
        return colour;
    }

    std::vector<std::string> told;
    HWND painted = nullptr;

private:
    HBITMAP surface_ = nullptr;
};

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
