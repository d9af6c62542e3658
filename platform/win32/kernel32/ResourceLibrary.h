// A resource-only library: a .res file (an empty first entry, then one RESOURCEHEADER and its
// data per resource, each on a 4-byte boundary) read whole, its resources registered under the
// module's name while the library is loaded.
#pragma once

#include "win32/kernel32/ResourceTable.h"
#include "win32/user32/TemplateBytes.h"

#include <deque>
#include <memory>

namespace win32 {

class ResourceLibrary {
public:
    // `module` is the name the resources are found under: the library's path.
    static TemplateResult<std::unique_ptr<ResourceLibrary>> from_file_bytes(std::string module, std::string bytes);

    const std::string &module() const { return module_; }
    std::size_t resource_count() const { return entries_.size(); }

private:
    ResourceLibrary(std::string module, std::string bytes) : module_(std::move(module)), bytes_(std::move(bytes)) {}
    TemplateResult<void> read_entries();
    ResourceId keep(const NameOrOrdinal &name);

    std::string module_;
    std::string bytes_;
    std::deque<std::string> names_; // the texts the entries name, where they stay put
    std::vector<ResourceEntry> entries_;
    std::optional<ResourceTableRegistration> registration_;
};

} // namespace win32
