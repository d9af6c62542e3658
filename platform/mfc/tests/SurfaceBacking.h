// A backing for the framework's tests of drawing and the pointer: its paint surface is a bitmap
// of the client area's size, kept after the paint so a test can look at what was drawn, and it
// writes down what it was told.
#pragma once

#include "win32/user32/Backing.h"

#include <windows.h>

#include <string>
#include <vector>

namespace mfc_test {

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
    void cursor_changed(WORD system_cursor) override { cursors.push_back(system_cursor); }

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
    std::vector<WORD> cursors;

private:
    HBITMAP surface_ = nullptr;
};

} // namespace mfc_test
