// The key a control's text names with '&': the letter after the first single '&', "&&" being
// a plain ampersand. The dialog manager matches Alt+key against it; the peer underlines it.
#pragma once

#include <optional>
#include <string_view>

namespace win32::ui {

// The mnemonic in upper case, or none (a text without one, or a static with SS_NOPREFIX).
std::optional<char> mnemonic_of(std::string_view text);

} // namespace win32::ui
