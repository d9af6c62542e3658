// The string tables of the process's modules. The resource tool turns a module's resource
// script into a source file that holds the table and one registration at namespace scope, so
// a module's strings are there from its start until it is gone.
#pragma once

#include <windef.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace win32 {

struct StringResource {
    UINT id;
    std::string_view text; // in the ANSI code page
};

class StringTableRegistration {
public:
    // `module` is the module's name as win32::module_name gives it: empty for the program.
    StringTableRegistration(std::string_view module, std::span<const StringResource> strings);
    ~StringTableRegistration();
    StringTableRegistration(const StringTableRegistration &) = delete;
    StringTableRegistration &operator=(const StringTableRegistration &) = delete;

private:
    std::string module_;
    std::span<const StringResource> strings_;
};

// The text of a string resource of a module; nothing when the handle names no module or the
// module has no such string.
std::optional<std::string_view> find_string_resource(HMODULE module, UINT id);

} // namespace win32
