// An accelerator resource read from its bytes: ACCELTABLEENTRY records up to the one marked last.
#pragma once

#include "win32/user32/TemplateBytes.h"

#include <vector>

namespace win32 {

struct AcceleratorEntry {
    std::uint8_t flags = 0; // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
    std::uint16_t key = 0;  // a virtual-key code with FVIRTKEY, else a character
    std::uint16_t command = 0;
};

TemplateResult<std::vector<AcceleratorEntry>> parse_accelerator_table(std::string_view bytes);

} // namespace win32
