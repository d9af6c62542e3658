// One hive of the registry kept in a file of the machine's registry/ folder, as lines of text:
//
//   korvana-hive 1
//   key TIME :PATH          a key below the hive's root ("" is the root), parents before children
//   value TYPE HEX :NAME    a value of the key above it; HEX is "-" for no data
//
// Paths and names escape bytes below 0x21, '%' and 0x7F as %XX. Volatile keys are not written.
//
// Beside `file` lies `file.previous`, the hive as it was before the last replacement, so that a
// file damaged later still leaves one whole generation behind.
#pragma once

#include "host/registry/RegistryTree.h"

#include <filesystem>
#include <memory>
#include <string>

namespace host::registry {

struct LoadedHive {
    std::shared_ptr<Key> root;
    // Empty when the hive loaded whole; else what happened to the damaged file and what was
    // loaded in its place, for the machine's log.
    std::string warning;
};

// The hive in `file`; a missing file, with no earlier generation, is an empty hive. A file that
// does not read whole is moved aside unchanged (`file.damaged-TIME`) and the better of what it
// gives and the earlier generation is loaded: a whole generation beats a damaged one, else the
// one that gives more; what was loaded is written back as `file`. A line that does not read ends
// a damaged hive there.
LoadedHive load_hive(const std::filesystem::path &file);
// Writes to a temporary file beside `file`, keeps the present file as the earlier generation and
// renames the new one over it, so a reader finds either the old hive or the new one whole. False
// when the new hive could not be written; `file` is then as it was.
bool save_hive(const Key &root, const std::filesystem::path &file);

} // namespace host::registry
