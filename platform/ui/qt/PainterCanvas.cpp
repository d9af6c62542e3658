/*
 * Carries out gdi32's drawing calls on a QPainter. Each drawing method opens a Scope, which saves
 * the painter and applies the clip, translates its GDI arguments with the helpers at the top,
 * draws, and lets the Scope's destructor restore the painter. Nothing set for one call reaches the
 * next, so each method sets the pen, brush, font or mode it needs. The measuring methods leave the
 * painter alone and build their font with the same font_of as text does, so sizes agree with what
 * is drawn.
 */
#include "ui/qt/PainterCanvas.h"

#include "ui/qt/Fonts.h"
#include "ui/qt/Images.h"

#include <QFontMetrics>


namespace ui::qt {
namespace {

// Plain copying maps to Source rather than SourceOver, so the drawn pixels replace what is there
// instead of mixing with it; only alpha_blend mixes.
QPainter::CompositionMode mode_of(gdi::Raster raster)
{
    switch (raster) {
    case gdi::Raster::copy: return QPainter::CompositionMode_Source;
    case gdi::Raster::source_and: return QPainter::RasterOp_SourceAndDestination;
    case gdi::Raster::source_or: return QPainter::RasterOp_SourceOrDestination;
    case gdi::Raster::source_xor: return QPainter::RasterOp_SourceXorDestination;
    case gdi::Raster::not_source: return QPainter::RasterOp_NotSource;
    case gdi::Raster::source_and_not_destination: return QPainter::RasterOp_SourceAndNotDestination;
    case gdi::Raster::not_source_and_not_destination: return QPainter::RasterOp_NotSourceAndNotDestination;
    case gdi::Raster::invert_destination: return QPainter::RasterOp_NotDestination;
    case gdi::Raster::alpha_blend: return QPainter::CompositionMode_SourceOver;
    }
    return QPainter::CompositionMode_Source;
}

QColor colour_of(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A RECT's right and bottom are exclusive, while QRect's right() and bottom() are inclusive: left
// 10 and right 15 give a width of 5 and a right() of 14.
QRect rect_of(const RECT &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QString string_of(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each call leaves the painter as it found it.
class Scope {
public:
    // IntersectClip narrows a clip the painter already has, so a call cannot draw outside the
    // region its owner allowed. Without a clip of its own, the call keeps the painter's.
    Scope(QPainter &painter, const gdi::Clip &clip) : painter_(painter)
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (clip)
            painter_.setClipRect(rect_of(*clip), Qt::IntersectClip);
    }
    ~Scope() { painter_.restore(); }
    // A copy would call restore() a second time for a single save().
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    QPainter &painter_;
};

Qt::PenStyle style_of(int style)
{
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// A pen a pixel wide is Qt's cosmetic one, which covers the same pixels GDI's does; with flat
// caps it leaves a line's last point undrawn, as GDI does.
QPen pen_of(const gdi::PenSpec &pen)
{
    QPen out(colour_of(pen.colour));
    out.setStyle(style_of(pen.style));
    out.setWidth(pen.width > 1 ? pen.width : 0);
    out.setCapStyle(Qt::FlatCap);
    out.setJoinStyle(Qt::MiterJoin);
    return out;
}

} // namespace

void PainterCanvas::fill(const gdi::Clip &clip, const RECT &area, COLORREF colour, gdi::Raster raster)
{
    Scope scope(painter_, clip);
    painter_.setCompositionMode(mode_of(raster));
    painter_.fillRect(rect_of(area), colour_of(colour));
}

void PainterCanvas::blit(const gdi::Clip &clip, const RECT &to, const gdi::Pixels &source, const RECT &from,
                         gdi::Raster raster)
{
    QImage image = raster == gdi::Raster::alpha_blend ? copy_with_alpha(source) : image_over(source);
    Scope scope(painter_, clip);
    painter_.setCompositionMode(mode_of(raster));
    // When the two rectangles differ in size this scales the source, 16 by 16 into 32 by 32
    // doubling each pixel, with no smoothing because the Scope turned it off.
    painter_.drawImage(rect_of(to), image, rect_of(from));
}

void PainterCanvas::polyline(const gdi::Clip &clip, std::span<const POINT> points, const gdi::PenSpec &pen)
{
    if (points.size() < 2 || pen.style == PS_NULL)
        return;
    Scope scope(painter_, clip);
    painter_.setPen(pen_of(pen));
    QPolygon polygon;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        polygon << QPoint(points[i].x, points[i].y);
    polygon << QPoint(points.back().x, points.back().y);
    painter_.drawPolyline(polygon);
}

// The outline takes the box's outer pixels; with no outline the fill stops a pixel short on
// the right and bottom, as GDI's does.
void PainterCanvas::rectangle(const gdi::Clip &clip, const RECT &box, const gdi::PenSpec &pen,
                              std::optional<COLORREF> fill)
{
    Scope scope(painter_, clip);
    QRect outer = rect_of(box);
    if (fill) {
        // With an outline the fill covers the whole box and the outline is painted over its edge,
        // so the fill has to come first.
        QRect inside = pen.style == PS_NULL ? outer.adjusted(0, 0, -1, -1) : outer;
        painter_.fillRect(inside, colour_of(*fill));
    }
    if (pen.style == PS_NULL)
        return;
    // The outline is made of four filled strips, not one stroked rectangle, because Qt centres a
    // wide pen on the edge and half of it would fall outside the box.
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour_of(pen.colour));
    // The cap keeps a strip from running past the opposite edge: a pen 8 wide on a box 20 by 5
    // gives w = 5.
    LONG w = std::min<LONG>(pen.width, std::min(outer.width(), outer.height()));
    // Thin dashed and dotted outlines need a real pen to get their pattern; wider ones go on to
    // the solid strips. A stroked rectangle covers one pixel more than its width and height, hence
    // the adjustment: a box 10 wide is passed as 9 and covers 10.
    if (pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME && w <= 1) {
        painter_.setBrush(Qt::NoBrush);
        painter_.setPen(pen_of(pen));
        painter_.drawRect(outer.adjusted(0, 0, -1, -1));
        return;
    }
    painter_.drawRect(QRect(outer.left(), outer.top(), outer.width(), w));
    // bottom() is the last row inside the box, so the strip starts at bottom() - w + 1: for rows 0
    // to 9 and w = 3 it covers 7 to 9.
    painter_.drawRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w));
    painter_.drawRect(QRect(outer.left(), outer.top(), w, outer.height()));
    painter_.drawRect(QRect(outer.right() - w + 1, outer.top(), w, outer.height()));
}

void PainterCanvas::ellipse(const gdi::Clip &clip, const RECT &box, const gdi::PenSpec &pen,
                            std::optional<COLORREF> fill)
{
    Scope scope(painter_, clip);
    painter_.setPen(pen.style == PS_NULL ? QPen(Qt::NoPen) : pen_of(pen));
    painter_.setBrush(fill ? QBrush(colour_of(*fill)) : QBrush(Qt::NoBrush));
    // As with a stroked rectangle, the pen reaches a pixel past the given size, so the box is
    // shrunk to keep the curve inside it.
    painter_.drawEllipse(rect_of(box).adjusted(0, 0, -1, -1));
}

void PainterCanvas::text(const gdi::Clip &clip, POINT cell, std::string_view text, const gdi::FontSpec &font,
                         COLORREF colour)
{
    Scope scope(painter_, clip);
    QFont qfont = font_of(font);
    painter_.setFont(qfont);
    painter_.setPen(colour_of(colour));
    // The cell is given by its top left but drawText wants the baseline, so the ascent is added: a
    // top of 20 and an ascent of 12 draw at 32.
    painter_.drawText(QPoint(cell.x, cell.y + QFontMetrics(qfont).ascent()), string_of(text));
}

SIZE PainterCanvas::measure(std::string_view text, const gdi::FontSpec &font)
{
    QFontMetrics m(font_of(font));
    // The width is the distance to where the next text would start, not the extent of the ink, and
    // the height leaves out the spacing between lines.
    return {m.horizontalAdvance(string_of(text)), m.ascent() + m.descent()};
}

gdi::FontMetrics PainterCanvas::metrics(const gdi::FontSpec &font)
{
    return metrics_of(font_of(font));
}

HDC make_painter_dc(QPainter &painter, QSize size)
{
    return gdi::create_dc_over(std::make_unique<PainterCanvas>(painter), SIZE{size.width(), size.height()});
}

} // namespace ui::qt
