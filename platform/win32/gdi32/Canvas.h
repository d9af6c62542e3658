// What gdi32 draws through. A device context resolves its selected objects, colours, origins
// and clip into these calls; the canvas behind it puts pixels somewhere: into a bitmap's bits,
// onto a window's painter (both from the Qt backing), or nowhere (a null backing, for tests of
// the window model that do not look at pixels). Coordinates here are device coordinates.
#pragma once

#include <windef.h>
#include <wingdi.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gdi {

// A bitmap's pixels where they lie: rows of `stride` bytes, the first row in memory the top
// one unless `bottom_up`. Palette formats (1, 4 and 8 bits) carry their colour table.
struct Pixels {
    BYTE *bits = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
    WORD bits_per_pixel = 32;
    bool bottom_up = false;
    std::span<const RGBQUAD> palette;
};

// How drawn colour meets what is there: the raster operations BitBlt and PatBlt name, with the
// brush colour or the source bitmap as the source.
enum class Raster {
    copy,
    source_and,
    source_or,
    source_xor,
    not_source,
    source_and_not_destination,
    not_source_and_not_destination,
    invert_destination,
    // Source over destination by the alpha in the fourth byte of a 32-bit source, not
    // premultiplied, as icons keep it.
    alpha_blend,
};

struct PenSpec {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

// A font as a LOGFONTA asks for it, with the face already mapped to an installed one. `height`
// keeps LOGFONTA's sign: negative the character height, positive the cell height, in pixels.
struct FontSpec {
    std::string family;
    LONG height = 0;
    LONG weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
};

struct FontMetrics {
    LONG ascent = 0;
    LONG descent = 0;
    LONG internal_leading = 0;
    LONG external_leading = 0;
    LONG average_width = 0;
    LONG max_width = 0;
};

// Drawing is cut to `clip` when there is one; the canvas's own bounds always cut it.
using Clip = std::optional<RECT>;

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fill(const Clip &clip, const RECT &area, COLORREF colour, Raster raster) = 0;
    // `source` is stretched from `from` to `to` when their sizes differ.
    virtual void blit(const Clip &clip, const RECT &to, const Pixels &source, const RECT &from, Raster raster) = 0;
    virtual void polyline(const Clip &clip, std::span<const POINT> points, const PenSpec &pen) = 0;
    // Shapes are drawn inside the bounding box, right and bottom edges excluded, as GDI does.
    virtual void rectangle(const Clip &clip, const RECT &box, const PenSpec &pen, std::optional<COLORREF> fill) = 0;
    virtual void ellipse(const Clip &clip, const RECT &box, const PenSpec &pen, std::optional<COLORREF> fill) = 0;
    // Text with the top left of its cell at `cell`; never fills behind it.
    virtual void text(const Clip &clip, POINT cell, std::string_view text, const FontSpec &font, COLORREF colour) = 0;
    virtual SIZE measure(std::string_view text, const FontSpec &font) = 0;
    virtual FontMetrics metrics(const FontSpec &font) = 0;
};

// Where the canvases of memory device contexts come from. The Qt backing installs its own;
// until then the null painting below serves, drawing nowhere and measuring text roughly.
class Painting {
public:
    virtual ~Painting() = default;
    virtual std::unique_ptr<Canvas> canvas_over(const Pixels &pixels) = 0;
};

void use_painting(Painting &painting);
Painting &current_painting();
// The canvas that draws nowhere, for device contexts of a window model without a backing.
std::unique_ptr<Canvas> make_null_canvas();

// A device context over a canvas the caller made: the window model's GetDC and BeginPaint
// hand one out over a window's painter (the Qt backing's make_painter_dc), its ReleaseDC and
// EndPaint end it with DeleteDC. `size` is the drawable area, for GetDeviceCaps and clipping.
HDC create_dc_over(std::unique_ptr<Canvas> canvas, SIZE size);

} // namespace gdi
