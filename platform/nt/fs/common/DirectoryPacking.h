#pragma once

#include <ntifs.h>

#include "nt/Result.h"

#include <cstddef>
#include <functional>
#include <string>

namespace nt::fs::common {

// Where a handle is in its listing of a directory.
struct Listing {
    bool started = false;
    std::u16string pattern; // of the listing's first query, which holds for the whole listing
    std::size_t next_entry = 0;
};

// The record class a directory query asks for: FileDirectoryInformation or
// FileBothDirectoryInformation. Another request of the directory is STATUS_INVALID_DEVICE_REQUEST,
// another class STATUS_INVALID_INFO_CLASS.
Result<FILE_INFORMATION_CLASS> listing_class(PIRP irp);

// Takes the query into the handle's listing: its first query sets the pattern, and the first and
// a restarted one begin from the first entry. True when the listing begins.
bool begin_listing(PIRP irp, Listing &listing);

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
