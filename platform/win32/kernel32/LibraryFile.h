// Finding and reading a library's file as LoadLibraryA does: a name with a folder is taken as it
// is; a bare name is looked for in the program's folder, the system folder, then the current
// directory, with ".dll" added when it has no extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

struct LibraryFile {
    std::string path; // the Windows path it was found at
    std::string bytes;
};

std::optional<LibraryFile> read_library_file(std::string_view name);

} // namespace win32
