// A program of the machine started from the tool: a Linux executable on a drive of the machine (a
// folder drive's own file, or a copy in memory of one on a FAT or NTFS volume), given its
// Windows identity through the environment the user-mode layer reads (win32/ProcessEnvironment.h):
// module path, command line and current directory.
#pragma once

#include "base/Result.h"
#include "host/common/MachineConfig.h"
#include "host/common/UniqueFd.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct MachineProgram {
    std::filesystem::path executable; // the Linux file behind the module
    std::string module;               // "C:\Program Files\Korvana\Korvana.exe"
    std::string command_line;         // what the program's GetCommandLineA gives
    std::vector<std::string> arguments;
    std::string current_directory{}; // empty for the module's own folder
};

// Why the Windows path names no file of the machine's folders.
std::string unreachable(const host::MachineConfig &config, const std::string &module);
// Why the file cannot start as a program of this machine; empty when it can.
std::string unrunnable(const std::filesystem::path &program);

// The program takes the tool's place; this returns only when that failed, with errno set.
void replace_tool_with(const host::MachineLayout &layout, const MachineProgram &program);
// The same from the program's image in memory (host/common/MemoryImage.h).
void replace_tool_with_image(const host::MachineLayout &layout, const host::UniqueFd &image,
                             const MachineProgram &program);
// The program as a process of its own, left running; its id, or the errno of the failed start.
platform::Result<pid_t, int> start_program(const host::MachineLayout &layout, const MachineProgram &program);
// The same from the program's image in memory.
platform::Result<pid_t, int> start_program_image(const host::MachineLayout &layout, const host::UniqueFd &image,
                                                 const MachineProgram &program);

} // namespace tools
