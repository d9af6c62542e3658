// Starting a program of the machine as a process of its own: a Linux executable on a drive of the
// machine (a folder drive's own file, or a copy in memory of one on a FAT or NTFS volume), given its Windows identity in the environment as `machine run` gives it
// (win32/ProcessEnvironment.h), and its arguments split from the command line's argument part
// as the C runtime would split them.
#pragma once

#include "win32/HandleTable.h"

#include <sys/types.h>

#include <string>

namespace win32 {

struct ProgramStart {
    std::string module;            // "C:\Program Files\Korvana\Korvana.exe"
    std::string arguments;         // the command line after the module: "/unloadremovable"
    std::string current_directory; // empty for the module's own folder
};

// The started process's id; a Win32 error for a module that is missing (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND), behind a link out of its folder drive (ERROR_ACCESS_DENIED) or no program of the machine
// (ERROR_BAD_EXE_FORMAT).
Result<pid_t> start_machine_program(const ProgramStart &start);

// A handle that waits for the process and gives its exit code; the process is reaped whether
// or not the handle is ever waited on.
HANDLE process_handle_of(pid_t process);
// Reaps the process when it ends, for a start nobody keeps a handle of.
void forget_process(pid_t process);

} // namespace win32
