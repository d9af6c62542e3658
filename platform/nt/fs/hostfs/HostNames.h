#pragma once

#include "nt/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nt::fs::hostfs {

// A path below the volume ("\Dir\File.QVD") as its components; names Windows cannot hold
// (wildcards, reserved characters, "." and "..", stream names) fail with STATUS_OBJECT_NAME_INVALID.
Result<std::vector<std::u16string>> split_path(std::u16string_view path);

// The entry of a host directory that a Windows name means, whatever its case.
std::optional<std::string> find_entry(const std::string &directory, std::u16string_view name);

// Windows' wildcard match, without case: * and ?, and the DOS forms < > " that the system's
// FindFirstFile makes of them.
bool wildcard_match(std::u16string_view pattern, std::u16string_view name);

// Whether a host path lies inside the root once its links are followed; false for a path that
// does not lead to anything. What the path leads to is opened and asked where it is.
bool lies_inside(const std::string &root, const std::string &path);
// The same, found by following the path's links one component after another.
bool resolves_inside(const std::string &root, const std::string &path);
// Whether a canonical path is the root or below it.
bool names_inside(std::string_view root, std::string_view resolved);

struct Resolved {
    std::string path;       // the host path, existing or to be created
    std::string parent;     // the host directory it is in (the root for the root itself)
    std::u16string name;    // the final component, in the case found on the host when it exists
    bool exists;
};

// A path below the folder, case-insensitively, refusing what leaves it: a missing or non-directory
// parent is STATUS_OBJECT_PATH_NOT_FOUND, a symbolic link out of the folder STATUS_ACCESS_DENIED.
Result<Resolved> resolve(const std::string &root, std::u16string_view path);

} // namespace nt::fs::hostfs
