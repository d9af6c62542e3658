/*
 * Carries a directory query from its checks to a filled buffer. listing_class vets the request,
 * begin_listing brings the handle's Listing up to date, and pack_entries then calls an EntryWriter
 * for one index after another; start_entry lays out the part of a record that both classes share.
 * The position in the listing outlives a single query, so a long directory is given out over
 * several calls.
 */
#include "nt/fs/common/DirectoryPacking.h"

#include "nt/rtl/Upcase.h"

#include <cstring>

namespace nt::fs::common {
namespace {

constexpr std::size_t entry_alignment = 8;

// Rounds up to the next multiple of 8, so 13 becomes 16 and 16 stays; the mask works only because
// the alignment is a power of two.
std::size_t aligned(std::size_t bytes)
{
    return (bytes + entry_alignment - 1) & ~(entry_alignment - 1);
}

} // namespace

Result<FILE_INFORMATION_CLASS> listing_class(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MinorFunction != IRP_MN_QUERY_DIRECTORY)
        return fail(STATUS_INVALID_DEVICE_REQUEST);
    FILE_INFORMATION_CLASS type = stack->Parameters.QueryDirectory.FileInformationClass;
    if (type != FileDirectoryInformation && type != FileBothDirectoryInformation)
        return fail(STATUS_INVALID_INFO_CLASS);
    return type;
}

bool begin_listing(PIRP irp, Listing &listing)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    bool first = !listing.started || (stack->Flags & SL_RESTART_SCAN);
    // A restart goes back to the first entry but keeps the pattern of the first query; a missing
    // or empty pattern matches everything.
    if (!listing.started) {
        PUNICODE_STRING pattern = stack->Parameters.QueryDirectory.FileName;
        listing.pattern = pattern && pattern->Length ? std::u16string(rtl::view_of(*pattern)) : u"*";
    }
    if (first)
        listing.next_entry = 0;
    listing.started = true;
    return first;
}

EntryStart start_entry(FILE_INFORMATION_CLASS type, std::u16string_view name, unsigned char *at, std::size_t room)
{
    std::size_t name_offset = type == FileBothDirectoryInformation ? offsetof(FILE_BOTH_DIR_INFORMATION, FileName)
                                                                   : offsetof(FILE_DIRECTORY_INFORMATION, FileName);
    auto name_length = static_cast<ULONG>(name.size() * sizeof(char16_t));
    // The name has no terminator. For FileDirectoryInformation it starts at 64, so "ab" makes an
    // entry of 64 + 4 = 68 bytes.
    std::size_t size = name_offset + name_length;
    if (size > room)
        return {nullptr, 0};
    // Zeroing also leaves NextEntryOffset at 0, which marks the last entry of a chain until
    // another one follows.
    std::memset(at, 0, name_offset);
    std::memcpy(at + name_offset, name.data(), name_length);
    auto *entry = reinterpret_cast<FILE_DIRECTORY_INFORMATION *>(at);
    entry->FileNameLength = name_length;
    return {entry, size};
}

PackedEntries pack_entries(PIRP irp, bool first, std::size_t count, std::size_t &next_entry, const EntryWriter &write)
{
    if (next_entry >= count)
        return {first ? STATUS_NO_SUCH_FILE : STATUS_NO_MORE_FILES, 0};
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    auto *buffer = static_cast<unsigned char *>(irp->AssociatedIrp.SystemBuffer);
    std::size_t length = stack->Parameters.QueryDirectory.Length;
    std::size_t used = 0;
    std::size_t last = 0;
    bool single = stack->Flags & SL_RETURN_SINGLE_ENTRY;
    while (next_entry < count) {
        std::size_t at = aligned(used);
        // Leaving here keeps length - at from wrapping below zero once the alignment padding
        // passes the end of the buffer.
        if (used && at >= length)
            break;
        std::size_t size = write(next_entry, buffer + at, length - at);
        if (size == entry_gone) {
            ++next_entry;
            continue;
        }
        if (!size) {
            // next_entry still points at the entry that did not fit, so a later query begins with
            // it; only when nothing was packed is that an error.
            if (!used)
                return {STATUS_BUFFER_TOO_SMALL, 0};
            break;
        }
        // Both records begin alike, so the chain is kept through the shorter one.
        if (used)
            reinterpret_cast<FILE_DIRECTORY_INFORMATION *>(buffer + last)->NextEntryOffset = static_cast<ULONG>(at - last);
        last = at;
        // The padding after an entry is not counted, so the byte count ends with the last name.
        used = at + size;
        ++next_entry;
        if (single)
            break;
    }
    if (!used)
        return {first ? STATUS_NO_SUCH_FILE : STATUS_NO_MORE_FILES, 0}; // every entry left went
    return {STATUS_SUCCESS, used};
}

} // namespace nt::fs::common
