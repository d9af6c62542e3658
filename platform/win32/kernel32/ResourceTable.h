// The resources of the process's modules. The resource tool turns a module's script into a
// source file that holds its string table and its other resources, each in the binary layout
// Windows gives its type, with one registration at namespace scope, so a module's resources
// are there from its start until it is gone. A library loaded from a resource file registers
// its own while it is loaded.
#pragma once

#include <windef.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct StringResource {
    UINT id;
    std::string_view text; // in the ANSI code page
};

// A type or name as FindResourceA takes it: a number (MAKEINTRESOURCE) or, when `number` is 0,
// a text, which the tool keeps upper-cased as Windows does.
struct ResourceId {
    WORD number;
    std::string_view text;
};

// Numbers alike, or texts alike but for case.
bool same_resource_id(const ResourceId &a, const ResourceId &b);

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language;
    std::string_view bytes;
};

class ResourceTableRegistration {
public:
    // `module` is the module's name as win32::module_name gives it: empty for the program.
    ResourceTableRegistration(std::string_view module, std::span<const StringResource> strings,
                              std::span<const ResourceEntry> resources);
    ~ResourceTableRegistration();
    ResourceTableRegistration(const ResourceTableRegistration &) = delete;
    ResourceTableRegistration &operator=(const ResourceTableRegistration &) = delete;

private:
    std::string module_;
    std::span<const StringResource> strings_;
    std::span<const ResourceEntry> resources_;
};

// The text of a string resource of a module: from its string table, or decoded from its
// RT_STRING blocks. Nothing when the handle names no module or the module has no such string.
std::optional<std::string> find_string_resource(HMODULE module, UINT id);

// A module's resource of this type and name. LANG_NEUTRAL takes the first of any language;
// another language takes its own, else one of the same primary language, else a neutral one.
const ResourceEntry *find_resource(HMODULE module, const ResourceId &type, const ResourceId &name, WORD language);

// The names of a module's resources of one type, each once, in the order they were registered.
std::vector<ResourceId> resource_names(HMODULE module, const ResourceId &type);

} // namespace win32
