// Menu items found by the text a person reads on them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace ui::driver {

// "&File\tAlt+F" reads as "File": the text a person sees without its mnemonic mark and
// accelerator.
std::string plain_text(std::string_view text);

// The position of the item with this text, with or without its '&' and accelerator.
std::optional<UINT> item_position(HMENU menu, std::string_view text);

} // namespace ui::driver
