// The Static class's peer: a label for text, a frame for etched lines and frames. Icons, bitmaps,
// filled rectangles and owner drawing have none: the control paints them itself.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_static_peer(DWORD style, QWidget *parent);

} // namespace ui::qt
