/*
 * Provides the painting that is in force until use_painting installs another: its canvases draw
 * nothing and only answer questions of text size. The choice sits in one atomic pointer, which
 * current_painting reads on each call.
 */
#include "win32/gdi32/Canvas.h"

#include <atomic>
#include <cstdlib>

namespace gdi {
namespace {

// Text measured as a fixed grid of half-height cells, close enough for layout with no font
// system behind it.
class NullCanvas final : public Canvas {
public:
    void fill(const Clip &, const RECT &, COLORREF, Raster) override {}
    void blit(const Clip &, const RECT &, const Pixels &, const RECT &, Raster) override {}
    void polyline(const Clip &, std::span<const POINT>, const PenSpec &) override {}
    void rectangle(const Clip &, const RECT &, const PenSpec &, std::optional<COLORREF>) override {}
    void ellipse(const Clip &, const RECT &, const PenSpec &, std::optional<COLORREF>) override {}
    void text(const Clip &, POINT, std::string_view, const FontSpec &, COLORREF) override {}

    SIZE measure(std::string_view text, const FontSpec &font) override
    {
        FontMetrics m = metrics(font);
        return {static_cast<LONG>(text.size()) * m.average_width, m.ascent + m.descent};
    }

    FontMetrics metrics(const FontSpec &font) override
    {
        constexpr LONG default_cell = 16;
        // Heights may be negative in a LOGFONT, so the sign is dropped, and zero takes the
        // default. A height of -20 gives a cell of 20, split into 16 and 4.
        LONG cell = font.height ? std::abs(font.height) : default_cell;
        LONG descent = cell / 5;
        return {cell - descent, descent, 0, 0, cell / 2, cell};
    }
};

class NullPainting final : public Painting {
public:
    std::unique_ptr<Canvas> canvas_over(const Pixels &) override { return make_null_canvas(); }
};

NullPainting null_painting;
std::atomic<Painting *> installed{&null_painting};

} // namespace

void use_painting(Painting &painting)
{
    // Only the address is kept, so the painting must outlive every later use of current_painting.
    installed = &painting;
}

Painting &current_painting()
{
    return *installed;
}

std::unique_ptr<Canvas> make_null_canvas()
{
    return std::make_unique<NullCanvas>();
}

} // namespace gdi
