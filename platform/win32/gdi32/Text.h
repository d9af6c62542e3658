// Text at a device point through a device context's font, colours and background mode.
#pragma once

#include "win32/gdi32/Objects.h"

#include <string_view>

namespace gdi {

void draw_text(DeviceContext &dc, POINT cell, std::string_view text, const Clip &clip);

} // namespace gdi
