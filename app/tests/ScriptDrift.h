// Where a translated resource script has drifted from the program's own: an id missing from one
// or of another kind, a format that takes other arguments, a menu or dialog laid out otherwise,
// an accelerator, toolbar or picture that is not the same.
#pragma once

#include "rc/ScriptParser.h"

#include <filesystem>
#include <string>
#include <vector>

namespace script_drift {

// The script compiled as korv-rc compiles it, with the include folders given.
rc::ResourceScript compile(const std::filesystem::path &script, const std::vector<std::filesystem::path> &includes);

// One line for each difference; none when the translation keeps to the original.
std::vector<std::string> differences(const rc::ResourceScript &original, const rc::ResourceScript &translation);

} // namespace script_drift
