// The names a resource script may use without defining them: the window, dialog and control
// styles, virtual keys, version-information flags and language ids Windows' headers give it.
#pragma once

#include <optional>
#include <string_view>

namespace rc {

std::optional<long long> builtin_symbol(std::string_view name);

} // namespace rc
