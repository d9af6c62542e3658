#pragma once

#include "nt/fs/common/Completion.h"
#include "nt/fs/fat/Directory.h"

#include <ntifs.h>

namespace nt::fs::fat {

using common::complete;

// The Windows attributes of an entry: its FAT bits, NORMAL for none.
inline ULONG attributes_of(const ShortEntry &entry)
{
    ULONG attributes = entry.attributes & (attributes_kept | attribute_directory);
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The node's short entry, written back where it lies.
Result<void> save_entry(Volume &volume, Node &node);

// A directory with nothing in it but "." and "..".
bool is_empty_directory(Volume &volume, const Node &node);

// A path below the volume as its components; a component FAT cannot hold is STATUS_OBJECT_NAME_INVALID.
Result<std::vector<std::u16string>> split_path(std::u16string_view path);

struct Lookup {
    u32 parent = fixed_root;           // the directory the last component is in
    std::optional<DirectoryItem> item; // the last component, when it is there
    std::u16string name;               // the last component as asked for
    bool root = false;
};

// Walks the components from the root; a missing or non-directory parent is STATUS_OBJECT_PATH_NOT_FOUND.
Result<Lookup> look_up(Volume &volume, const std::vector<std::u16string> &components);

// The first cluster of a directory's entry, which a directory other than the root must have.
Result<u32> directory_cluster_of(const Volume &volume, const ShortEntry &entry);

// The label of a volume being mounted, from its root directory.
void load_label(Volume &volume);

} // namespace nt::fs::fat
