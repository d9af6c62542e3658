// A system library the layer builds in: LoadLibraryA finds it by its file name, and
// GetProcAddress gives its exports by name.
#pragma once

#include <windef.h>

#include <span>
#include <string_view>

namespace win32 {

struct ModuleExport {
    std::string_view name;
    FARPROC address;
};

struct BuiltinModule {
    std::string_view file_name; // "fmifs.dll", compared without case
    std::span<const ModuleExport> exports;
};

} // namespace win32
