// The keys and values of the registry in memory. A key is shared by whoever holds it open, so a
// handle to a key that is deleted meanwhile still has it, marked deleted.
#pragma once

#include "host/registry/RegistryControl.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::registry {

// The form names compare in: Latin letters upper-cased, as the service database compares its
// names; other characters compare as they are.
std::string folded(std::string_view name);

// The components of a key path. A path may not begin with a backslash or hold an empty
// component; one trailing backslash is allowed.
WinResult<std::vector<std::string>> split_key_path(std::string_view path);

// Now, in 100-ns ticks since 1601.
LONGLONG current_file_time();

struct Value {
    std::string name;
    RegistryValue value;
};

struct Key {
    LONGLONG last_write_time = 0;
    bool is_volatile = false;
    bool deleted = false;

    struct Subkey {
        std::string name; // as created
        std::shared_ptr<Key> key;
    };
    std::map<std::string, Subkey> subkeys; // by folded name
    std::vector<Value> values;             // in the order they were made

    std::shared_ptr<Key> subkey(std::string_view name) const;
    Value *value(std::string_view name);
    const Value *value(std::string_view name) const;
    void touch() { last_write_time = current_file_time(); }
};

// The key at `path` below `from` (`from` itself for an empty path), or null.
std::shared_ptr<Key> find_key(const std::shared_ptr<Key> &from, const std::vector<std::string> &path);

} // namespace host::registry
