// What a program learns about itself from the machine that started it. `machine run` passes
// the Windows view of the process in the environment:
//
//   KORVANA_MACHINE            the machine folder
//   KORVANA_MODULE_PATH        the program's own file, "C:\Program Files\Korvana\Korvana.exe"
//   KORVANA_COMMAND_LINE       the whole command line, the quoted module path first
//   KORVANA_CURRENT_DIRECTORY  "C:\Program Files\Korvana"
//
// A program started directly from Linux gets a module path under C:\ from its executable's name,
// a command line built from its arguments, and its module's folder as current directory; it
// finds its machine by `--machine DIR` among its arguments, or as every tool does.
#pragma once

#include <filesystem>
#include <string>

namespace win32 {

std::filesystem::path program_machine();
const std::string &module_path();
const std::string &command_line();
const std::string &current_directory();

} // namespace win32
