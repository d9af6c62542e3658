// An image of an image list as a picture for a Qt item, drawn on the window colour as the
// control's rows show it.
#pragma once

#include <commctrl.h>

#include <QPixmap>

namespace ui::qt {

// Null when the list has no such image.
QPixmap picture_of(HIMAGELIST images, int index);

} // namespace ui::qt
