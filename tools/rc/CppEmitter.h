// The C++ source that carries a module's resources into it: its string table and every other
// resource's bytes, with one registration for the module.
#pragma once

#include "rc/ScriptParser.h"

#include <string>
#include <string_view>

namespace rc {

// `module` is the name the resources are found under: empty for the program's own module.
std::string emit_resources(const ResourceScript &script, std::string_view script_name, std::string_view module);

// A C++ string literal holding exactly these bytes.
std::string cpp_literal(std::string_view bytes);

} // namespace rc
