// A gdi32 bitmap's pixels as a QImage and back.
#pragma once

#include "win32/gdi32/Canvas.h"

#include <QImage>

namespace ui::qt {

// 32-bit top-down pixels are drawn on where they lie; every other layout is drawn on a copy.
bool drawable_in_place(const gdi::Pixels &pixels);
// Over the pixels themselves when drawable in place, else a 32-bit copy.
QImage image_over(const gdi::Pixels &pixels);
QImage copy_of(const gdi::Pixels &pixels);
// A 32-bit bitmap with the fourth byte of each pixel as its alpha.
QImage copy_with_alpha(const gdi::Pixels &pixels);
// Writes back the pixels a copy's drawing changed, each in the bitmap's own layout.
void write_changes(const gdi::Pixels &pixels, const QImage &before, const QImage &after);

} // namespace ui::qt
