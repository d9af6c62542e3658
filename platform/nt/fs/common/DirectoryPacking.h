#pragma once

#include <ntifs.h>

#include "nt/Result.h"
#include "nt/fs/common/OpenNodes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

// A directory query the shell took in: the record class, the open it lists, and whether its
// listing begins.
template <class Open>
struct DirectoryQuery {
    FILE_INFORMATION_CLASS type;
    Open *open;
    bool first;
};

// Takes a directory query in: its class as listing_class says, then the open of the volume's
// opens that lists_directory accepts (anything else is STATUS_INVALID_PARAMETER), whose listing
// then begins or goes on.
template <class Opens, class ListsDirectory>
auto take_directory_query(PIRP irp, Opens &opens, ListsDirectory lists_directory)
    -> Result<DirectoryQuery<typename Opens::mapped_type::element_type>>
{
    auto type = listing_class(irp);
    if (!type)
        return fail(type.error());
    auto found = opened(opens, IoGetCurrentIrpStackLocation(irp)->FileObject);
    if (!found.node || !lists_directory(*found.open))
        return fail(STATUS_INVALID_PARAMETER);
    return DirectoryQuery<typename Opens::mapped_type::element_type>{*type, found.open,
                                                                    begin_listing(irp, found.open->listing)};
}

// Lays out the start of a listing entry of the class at the given place: zeroed, with the name
// and its length. The entry shows what both classes share, up to the name's length; it is none,
// and the size nothing, when the entry does not fit.
struct EntryStart {
    FILE_DIRECTORY_INFORMATION *entry;
    std::size_t size;
};
EntryStart start_entry(FILE_INFORMATION_CLASS type, std::u16string_view name, unsigned char *at, std::size_t room);

// Writes the listing's entry of the given index at the given place; its size, nothing when it
// does not fit, or entry_gone when the entry went or cannot be examined since the listing was
// read: the listing passes over it, as Windows goes on to the end of a folder that changes.
constexpr std::size_t entry_gone = static_cast<std::size_t>(-1);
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
