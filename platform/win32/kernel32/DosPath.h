// Windows path forms to the NT paths the kernel resolves:
//   "C:\dir\f.qvd"        -> "\??\C:\dir\f.qvd"    (. and .. folded, / taken as \)
//   "\\.\X:", "\\?\X:"    -> "\??\X:"               (device forms pass through unchanged)
//   "\\.\Korvdrv"         -> "\??\Korvdrv"
//   "\\server\share\f"    -> "\??\UNC\server\share\f"
//   "\dir\f", "f", "D:f"  -> taken from the current directory
#pragma once

#include "win32/HandleTable.h"

#include <string>
#include <string_view>

namespace win32 {

Result<std::u16string> nt_path_of(std::string_view path, std::string_view current_directory);
// Splits "C:\dir\*.qvd" into the folder "C:\dir" and the pattern "*.qvd".
void split_search_path(std::string_view path, std::string &folder, std::string &pattern);

} // namespace win32
