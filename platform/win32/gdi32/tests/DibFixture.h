// A DIB section selected into a memory device context, painted by Qt, with its pixels read
// straight from its bits.
#pragma once

#include "ui/qt/GdiPainting.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

class QtPaintingEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ui::qt::use_qt_painting(); }
};

struct Dib {
    HBITMAP bitmap = nullptr;
    void *bits = nullptr;
};

inline Dib make_dib(LONG width, LONG height, WORD bits_per_pixel, std::vector<RGBQUAD> palette = {})
{
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * std::max<std::size_t>(palette.size(), 1));
    auto *header = reinterpret_cast<BITMAPINFO *>(info.data());
    header->bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, bits_per_pixel, BI_RGB, 0, 0, 0,
                         static_cast<DWORD>(palette.size()), 0};
    std::copy(palette.begin(), palette.end(), header->bmiColors);
    Dib dib;
    dib.bitmap = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &dib.bits, nullptr, 0);
    return dib;
}

// A bitmap's pixel read through GetPixel, selected into a memory device context for the call.
inline COLORREF bitmap_pixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

class DibTest : public ::testing::Test {
protected:
    static constexpr LONG width = 64;
    static constexpr LONG height = 48;

    void SetUp() override
    {
        dib_ = make_dib(width, -height, 32);
        ASSERT_NE(dib_.bitmap, nullptr);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, dib_.bitmap);
        paint(RGB(255, 255, 255));
    }

    void TearDown() override
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(dib_.bitmap);
    }

    void paint(COLORREF colour, RECT box = {0, 0, width, height})
    {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &box, brush);
        DeleteObject(brush);
    }

    // Read from the bits themselves, not through GetPixel, so drawing is seen where it landed.
    COLORREF pixel(LONG x, LONG y) const
    {
        DWORD value = static_cast<const DWORD *>(dib_.bits)[y * width + x];
        return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
    }

    // The smallest box holding every pixel that is not `background`; empty when there is none.
    RECT ink(COLORREF background = RGB(255, 255, 255)) const
    {
        RECT box{width, height, 0, 0};
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                if (pixel(x, y) != background)
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
        return box;
    }

    Dib dib_;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

inline bool within(const RECT &inner, const RECT &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
