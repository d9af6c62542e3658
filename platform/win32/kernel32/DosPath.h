// Windows path forms to the NT paths the kernel resolves:
//   "C:\dir\f.qvd"        -> "\??\C:\dir\f.qvd"    (. and .. folded, / taken as \)
//   "\\.\X:", "\\?\X:"    -> "\??\X:"               (device forms pass through unchanged)
//   "\\.\Korvdrv"         -> "\??\Korvdrv"
//   "\\server\share\f"    -> "\??\UNC\server\share\f"
//   "\dir\f", "f", "D:f"  -> taken from the current directory
//   "C:\dir\nul.txt"      -> "\??\nul"               (a DOS device name, in any folder)
//   "C:\trail. "          -> "\??\C:\trail"          (a last name's trailing dots and spaces go)
// The DOS rules are the Win32 parser's: a verbatim "\\?\" path, like any NT path, reaches the
// file system as it is.
#pragma once

#include "win32/HandleTable.h"

#include <string>
#include <string_view>

namespace win32 {

// The full Win32 form of a path, as GetFullPathName gives it: "C:\x\NUL" is "\\.\NUL".
Result<std::string> full_path_of(std::string_view path, std::string_view current_directory);
Result<std::u16string> nt_path_of(std::string_view path, std::string_view current_directory);
// Whether the last name of a path (not a share's) is a DOS device: CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, in any case and with any extension.
bool names_dos_device(std::string_view path);
// Whether a path names the console: CON as a device name, or CONIN$ and CONOUT$ alone.
bool names_console(std::string_view path);
// Splits "C:\dir\*.qvd" into the folder "C:\dir" and the pattern "*.qvd"; a name without
// wildcards loses its trailing dots and spaces ("C:\trail." searches for "trail").
void split_search_path(std::string_view path, std::string &folder, std::string &pattern);

} // namespace win32
