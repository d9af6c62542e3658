// The CF_HDROP block: a DROPFILES header, then the names, each ended by a NUL and the list by
// another, in the ANSI code page or, when the header says so, in UTF-16.
#pragma once

#include <shellapi.h>

#include <string>
#include <vector>

namespace win32::shell {

// A movable global block with the names in the ANSI code page; null when memory runs out.
HGLOBAL drop_files_block(const std::vector<std::string> &paths);

// The names a block holds, in the ANSI code page; none for a block that is not one.
std::vector<std::string> dropped_names(HDROP drop);

} // namespace win32::shell
