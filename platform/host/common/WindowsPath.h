// Where a program's Windows path lies in the machine's folders.
#pragma once

#include "host/common/MachineConfig.h"

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// Whether the path's drive letter is one of the machine's folder drives.
bool on_folder_drive(const MachineConfig &config, const std::string &windows_path);

// "C:\Program Files\Korvana\Korvana.exe" -> MACHINE/C/Program Files/Korvana/Korvana.exe. Names
// match without case, as on Windows; the file need not exist for the path to be found.
std::optional<std::filesystem::path> linux_path_of(const MachineLayout &layout,
                                                   const MachineConfig &config, const std::string &windows_path);

// The same path with its links followed, only when it still lies inside its drive's folder: a
// link that leads out of the drive names nothing of the machine.
std::optional<std::filesystem::path> linux_path_inside_drive(const MachineLayout &layout, const MachineConfig &config,
                                                             const std::string &windows_path);

} // namespace host
