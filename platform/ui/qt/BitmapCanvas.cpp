// The canvas of a memory device context: each call paints the bitmap's pixels with a painter
// of its own, so the bits hold the drawing as soon as the call returns and a program's own
// writes to them are seen by the next call.
#include "ui/qt/GdiPainting.h"
#include "ui/qt/Images.h"
#include "ui/qt/PainterCanvas.h"

#include "win32/gdi32/Objects.h"

#include <QGuiApplication>

namespace ui::qt {
namespace {

// Hands each drawing call as a lambda to paint(), which replays it on a short-lived PainterCanvas;
// measure() and metrics() go to one shared scratch canvas instead.
class BitmapCanvas final : public gdi::Canvas {
public:
    explicit BitmapCanvas(const gdi::Pixels &pixels) : pixels_(pixels) {}

    void fill(const gdi::Clip &clip, const RECT &area, COLORREF colour, gdi::Raster raster) override
    {
        paint([&](gdi::Canvas &c) { c.fill(clip, area, colour, raster); });
    }
    void blit(const gdi::Clip &clip, const RECT &to, const gdi::Pixels &source, const RECT &from,
              gdi::Raster raster) override
    {
        paint([&](gdi::Canvas &c) { c.blit(clip, to, source, from, raster); });
    }
    void polyline(const gdi::Clip &clip, std::span<const POINT> points, const gdi::PenSpec &pen) override
    {
        paint([&](gdi::Canvas &c) { c.polyline(clip, points, pen); });
    }
    void rectangle(const gdi::Clip &clip, const RECT &box, const gdi::PenSpec &pen,
                   std::optional<COLORREF> fill) override
    {
        paint([&](gdi::Canvas &c) { c.rectangle(clip, box, pen, fill); });
    }
    void ellipse(const gdi::Clip &clip, const RECT &box, const gdi::PenSpec &pen,
                 std::optional<COLORREF> fill) override
    {
        paint([&](gdi::Canvas &c) { c.ellipse(clip, box, pen, fill); });
    }
    void text(const gdi::Clip &clip, POINT cell, std::string_view text, const gdi::FontSpec &font,
              COLORREF colour) override
    {
        paint([&](gdi::Canvas &c) { c.text(clip, cell, text, font, colour); });
    }
    SIZE measure(std::string_view text, const gdi::FontSpec &font) override
    {
        return measuring().measure(text, font);
    }
    gdi::FontMetrics metrics(const gdi::FontSpec &font) override { return measuring().metrics(font); }

private:
    // Runs one drawing call on the image over the pixels. Where that image cannot be drawn in
    // place, the state before and after goes to write_changes.
    template <typename Draw>
    void paint(Draw draw)
    {
        QImage image = image_over(pixels_);
        // The copy has to be taken before drawing, as it is what the result is compared with;
        // in-place drawing skips its cost.
        QImage before = drawable_in_place(pixels_) ? QImage() : image.copy();
        {
            // This block ends the painter before write_changes reads the image. The canvas refers
            // to the painter and so is declared after it and destroyed first.
            QPainter painter(&image);
            PainterCanvas canvas(painter);
            draw(canvas);
        }
        if (!drawable_in_place(pixels_))
            write_changes(pixels_, before, image);
    }

    // Measuring needs a font system but no painter.
    gdi::Canvas &measuring()
    {
        // Built on first use and in this order, since the painter needs the image and the canvas
        // needs the painter. One pixel is enough because nothing is drawn on it.
        static QImage scratch(1, 1, QImage::Format_RGB32);
        static QPainter painter(&scratch);
        static PainterCanvas canvas(painter);
        return canvas;
    }

    gdi::Pixels pixels_;
};

class QtPainting final : public gdi::Painting {
public:
    std::unique_ptr<gdi::Canvas> canvas_over(const gdi::Pixels &pixels) override
    {
        return std::make_unique<BitmapCanvas>(pixels);
    }
};

void start_application()
{
    if (QGuiApplication::instance())
        return;
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "korvana";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

} // namespace

// The application is started first because Qt's fonts need one. The painting is static, as it is
// passed on by reference and must outlast this call.
void use_qt_painting()
{
    start_application();
    static QtPainting painting;
    gdi::use_painting(painting);
}

// False when the handle leads to no bitmap or when Qt cannot write the file. The holder stays in
// scope until the save is done, since found is a bare pointer.
bool save_png(HBITMAP bitmap, const std::string &path)
{
    std::shared_ptr<gdi::Entry> holder;
    gdi::Bitmap *found = gdi::find<gdi::Bitmap>(bitmap, holder);
    if (!found)
        return false;
    return copy_of(found->pixels()).convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "PNG");
}

// Saves whichever bitmap is selected into the context at the time of the call.
bool save_png(HDC memory_dc, const std::string &path)
{
    return save_png(static_cast<HBITMAP>(GetCurrentObject(memory_dc, OBJ_BITMAP)), path);
}

} // namespace ui::qt
