// The modules of a process as the rest of the layer sees them: the program's own module and the
// built-in system libraries, each named so that what is attached to a module (its resources)
// can be found from its handle.
#pragma once

#include <windef.h>

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The handle GetModuleHandleA(NULL) gives: the program's own image.
HMODULE program_module();

// The program's module is named by the empty text; a built-in library and a library with code by
// their file names and a resource library by the path it was loaded from, while a load of it is
// outstanding. Any other handle names nothing.
std::optional<std::string_view> module_name(HMODULE module);

// The path a library read from a file was loaded from, while a load of it is outstanding.
std::optional<std::string> library_path(HMODULE module);

// Names of modules and of resources compare without regard to case, as Windows compares them.
bool same_name_without_case(std::string_view a, std::string_view b);

} // namespace win32
