// UTF-8 (the machine's ANSI code page) to UTF-16 and back. Invalid input bytes become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::u16string utf16_of(std::string_view text);
std::string utf8_of(std::u16string_view text);

} // namespace host
