// gdi32's canvas over a QPainter: a window's paint event, or a bitmap's image for one call.
#pragma once

#include "win32/gdi32/Canvas.h"

#include <QPainter>

namespace ui::qt {

class PainterCanvas final : public gdi::Canvas {
public:
    explicit PainterCanvas(QPainter &painter) : painter_(painter) {}

    void fill(const gdi::Clip &clip, const RECT &area, COLORREF colour, gdi::Raster raster) override;
    void blit(const gdi::Clip &clip, const RECT &to, const gdi::Pixels &source, const RECT &from,
              gdi::Raster raster) override;
    void polyline(const gdi::Clip &clip, std::span<const POINT> points, const gdi::PenSpec &pen) override;
    void rectangle(const gdi::Clip &clip, const RECT &box, const gdi::PenSpec &pen,
                   std::optional<COLORREF> fill) override;
    void ellipse(const gdi::Clip &clip, const RECT &box, const gdi::PenSpec &pen,
                 std::optional<COLORREF> fill) override;
    void text(const gdi::Clip &clip, POINT cell, std::string_view text, const gdi::FontSpec &font,
              COLORREF colour) override;
    SIZE measure(std::string_view text, const gdi::FontSpec &font) override;
    gdi::FontMetrics metrics(const gdi::FontSpec &font) override;

private:
    QPainter &painter_;
};

// A device context drawing on a painter, for the window model's WM_PAINT and GetDC: the
// painter must outlive the DC, which the caller ends with DeleteDC.
HDC make_painter_dc(QPainter &painter, QSize size);

} // namespace ui::qt
