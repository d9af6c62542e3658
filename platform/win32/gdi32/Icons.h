// Icons as entries of the object table, made from bitmaps or from decoded icon images.
#pragma once

#include "win32/gdi32/Objects.h"
#include "win32/gdi32/images/DibDecoder.h"

namespace gdi {

// The size of this system's icons, SM_CXICON by SM_CYICON.
constexpr LONG icon_side = 32;

// The only format version of icon and cursor resources, as CreateIconFromResourceEx takes it.
constexpr DWORD icon_resource_version = 0x00030000;

HICON insert_icon(Icon icon);
Icon icon_from_image(images::DecodedIconImage image);
// The icon stretched to `width` x `height`, pixel for nearest pixel; unchanged when it has that
// size, none for a size no bitmap may have.
std::optional<Icon> resized(Icon icon, LONG width, LONG height);

// The system's icon of an IDI_ number; null for a number that names none.
HICON stock_icon(int id);

} // namespace gdi
