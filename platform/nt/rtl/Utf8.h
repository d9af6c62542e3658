#pragma once

#include <string>
#include <string_view>

namespace nt::rtl {

// UTF-8 to UTF-16 and back: the ANSI code page of this machine is UTF-8, and so are the names of
// the host's files.
std::u16string utf16_of(std::string_view text);
std::string utf8_of(std::u16string_view text);

} // namespace nt::rtl
