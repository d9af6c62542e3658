// One hive of the registry kept in a file of the machine's registry/ folder, as lines of text:
//
//   korvana-hive 1
//   key TIME :PATH          a key below the hive's root ("" is the root), parents before children
//   value TYPE HEX :NAME    a value of the key above it; HEX is "-" for no data
//
// Paths and names escape bytes below 0x21, '%' and 0x7F as %XX. Volatile keys are not written.
#pragma once

#include "host/registry/RegistryTree.h"

#include <filesystem>
#include <memory>

namespace host::registry {

// The hive in `file`; a missing file is an empty hive. A line that does not read ends the hive
// there, so a damaged file gives what was written before the damage.
std::shared_ptr<Key> load_hive(const std::filesystem::path &file);
// Writes to a temporary file beside `file` and renames it over `file`, so a reader finds either
// the old hive or the new one whole.
bool save_hive(const Key &root, const std::filesystem::path &file);

} // namespace host::registry
