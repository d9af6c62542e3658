#include "ui/qt/Fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace ui::qt {
namespace {

// A height of 0 asks for the default font size: a 16-pixel cell, as the system font has.
constexpr LONG default_cell_height = 16;

QFont base_font(const gdi::FontSpec &spec)
{
    QFont font(QString::fromStdString(spec.family));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(spec.weight, 100, 900)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strike_out);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A positive height is the whole cell: the character height that fills it is found from the
// face's own proportion of ascent and descent to its size.
int character_height(QFont font, LONG cell_height)
{
    font.setPixelSize(static_cast<int>(cell_height));
    QFontMetrics metrics(font);
    int cell = std::max(metrics.ascent() + metrics.descent(), 1);
    return std::max(1, static_cast<int>((cell_height * cell_height + cell / 2) / cell));
}

} // namespace

QFont font_of(const gdi::FontSpec &spec)
{
    QFont font = base_font(spec);
    if (spec.height < 0)
        font.setPixelSize(static_cast<int>(-spec.height));
    else
        font.setPixelSize(character_height(font, spec.height ? spec.height : default_cell_height));
    return font;
}

gdi::FontMetrics metrics_of(const QFont &font)
{
    QFontMetrics m(font);
    gdi::FontMetrics out;
    out.ascent = m.ascent();
    out.descent = m.descent();
    out.internal_leading = std::max(0, m.ascent() + m.descent() - font.pixelSize());
    out.external_leading = std::max(0, m.leading());
    out.average_width = m.averageCharWidth();
    out.max_width = m.maxWidth();
    return out;
}

} // namespace ui::qt
