// The C++ source that carries a module's string table into it.
#pragma once

#include "rc/ScriptParser.h"

#include <string>
#include <string_view>

namespace rc {

// `module` is the name the strings are found under: empty for the program's own module.
std::string emit_string_table(const ResourceScript &script, std::string_view script_name, std::string_view module);

// A C++ string literal holding exactly these bytes.
std::string cpp_literal(std::string_view bytes);

} // namespace rc
