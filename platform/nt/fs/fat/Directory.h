#pragma once

#include "nt/fs/fat/Volume.h"

#include <optional>

namespace nt::fs::fat {

// One name of a directory: its short entry and the long name that goes with it.
struct DirectoryItem {
    ShortEntry entry{};
    u32 offset = 0;       // of the short entry
    u32 first_offset = 0; // of the first long-name entry, or the short entry's
    std::u16string long_name;

    ShortName short_name() const;
    std::u16string name() const; // the long name, else the short name as Windows shows it
    bool is_directory() const { return entry.attributes & attribute_directory; }
    bool is_dot() const; // "." or ".."
};

// The entries of one directory, read whole: what lookups, listings and changes work on.
class Directory {
public:
    static Result<Directory> read(Volume &volume, u32 first_cluster);

    u32 first_cluster() const { return first_cluster_; }
    // The names in the order they lie, "." and ".." included, the volume label left out.
    const std::vector<DirectoryItem> &items() const { return items_; }
    // A name other than "." and "..", by its long or its short form, without case.
    std::optional<DirectoryItem> find(std::u16string_view name) const;
    // The root's label entry, if there is one.
    std::optional<DirectoryItem> label() const { return label_; }

    // Adds the name with the entry given, with long-name entries where the short entry cannot hold
    // the name by itself, and a generated alias where the name is no short name; gives the item as
    // written. The items replaced (a renamed name's old entries, a name it takes the place of) go
    // in the same step: their places and short names are free for the new name, and they are
    // marked deleted only once the new entries are written. A name that finds no room changes
    // nothing.
    Result<DirectoryItem> add(Volume &volume, std::u16string_view name, ShortEntry entry,
                              const std::vector<DirectoryItem> &replaced = {});
    Result<void> update(Volume &volume, u32 offset, const ShortEntry &entry);
    // Marks the item's long-name entries and its short entry deleted.
    Result<void> remove(Volume &volume, const DirectoryItem &item);
    // The root's label entry renamed, written where there is none, or deleted for no label.
    Result<void> set_label(Volume &volume, const std::optional<ShortName> &label);

private:
    void parse();
    Result<ShortForm> short_form_for(std::u16string_view name, const std::vector<DirectoryItem> &replaced) const;
    void write_long_entries(std::u16string_view name, const ShortName &short_name, u32 at, u32 count);
    Result<u32> free_run(Volume &volume, u32 count);
    Result<void> write_back(Volume &volume, u32 from, u32 to);
    u64 sector_of(const Volume &volume, u32 offset) const;

    u32 first_cluster_ = fixed_root;
    bool fixed_ = false;
    std::vector<u32> clusters_;
    std::vector<u8> bytes_;
    std::vector<DirectoryItem> items_;
    std::optional<DirectoryItem> label_;
};

} // namespace nt::fs::fat
