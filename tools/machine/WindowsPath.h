// Where a program's Windows path lies in the machine's folders.
#pragma once

#include "host/common/MachineConfig.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tools {

// "C:\Program Files\Korvana\Korvana.exe" -> MACHINE/C/Program Files/Korvana/Korvana.exe. Names
// match without case, as on Windows; the file need not exist for the path to be found.
std::optional<std::filesystem::path> linux_path_of(const host::MachineLayout &layout,
                                                   const host::MachineConfig &config, const std::string &windows_path);

} // namespace tools
