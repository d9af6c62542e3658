// gdi32's fonts as Qt fonts: the mapped face at the pixel height LOGFONTA asks for, drawn
// without anti-aliasing, as the classic look has text.
#pragma once

#include "win32/gdi32/Canvas.h"

#include <QFont>

namespace ui::qt {

QFont font_of(const gdi::FontSpec &spec);
gdi::FontMetrics metrics_of(const QFont &font);

} // namespace ui::qt
