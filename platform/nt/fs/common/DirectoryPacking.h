#pragma once

#include <ntifs.h>

#include <cstddef>
#include <functional>

namespace nt::fs::common {

// Writes the listing's entry of the given index at the given place; its size, or nothing when it
// does not fit.
using EntryWriter = std::function<std::size_t(std::size_t index, unsigned char *at, std::size_t room)>;

// What a directory query answers with: the status, and the bytes of the caller's buffer it filled.
struct PackedEntries {
    NTSTATUS status;
    std::size_t bytes;
};

// Packs the entries of a listing of `count` from `next_entry` on into the query's buffer, chained by
// their NextEntryOffset, and moves `next_entry` past those given. `first` tells a listing that begins
// from one that goes on, as the two end with different statuses.
PackedEntries pack_entries(PIRP irp, bool first, std::size_t count, std::size_t &next_entry, const EntryWriter &write);

} // namespace nt::fs::common
