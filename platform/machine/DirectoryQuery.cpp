// Directory listings: FileBothDirectoryInformation records, unpacked into entries.
#include "machine/MachineKernel.h"

#include "machine/NtName.h"

#include <vector>

namespace machine {
namespace {

// Room for a few hundred entries per query of the file system.
constexpr ULONG listing_buffer_bytes = 64u << 10;
// A listing gathers the file system's answers until they reach a buffer's worth or the scan ends,
// so that a folder of a few hundred entries is listed, its end included, in one call of the
// program's; a larger one goes on in the next. What the listing carries is smaller than the
// records it came from, so two buffers' worth fits a lane's shared memory.
constexpr std::size_t listing_bytes = listing_buffer_bytes;
constexpr std::u16string_view every_name = u"*";

host::DirectoryEntry entry_of(const FILE_BOTH_DIR_INFORMATION &record)
{
    host::DirectoryEntry entry;
    entry.name.assign(record.FileName, record.FileNameLength / sizeof(WCHAR));
    entry.short_name.assign(record.ShortName, static_cast<std::size_t>(record.ShortNameLength) / sizeof(WCHAR));
    entry.creation_time = record.CreationTime.QuadPart;
    entry.last_access_time = record.LastAccessTime.QuadPart;
    entry.last_write_time = record.LastWriteTime.QuadPart;
    entry.change_time = record.ChangeTime.QuadPart;
    entry.end_of_file = record.EndOfFile.QuadPart;
    entry.allocation_size = record.AllocationSize.QuadPart;
    entry.file_attributes = record.FileAttributes;
    return entry;
}

// Appends the records of one query's buffer to `entries`.
void unpack_records(const unsigned char *bytes, std::size_t filled, std::vector<host::DirectoryEntry> &entries)
{
    for (std::size_t offset = 0; offset + offsetof(FILE_BOTH_DIR_INFORMATION, FileName) <= filled;) {
        const auto &record = *reinterpret_cast<const FILE_BOTH_DIR_INFORMATION *>(bytes + offset);
        if (offset + offsetof(FILE_BOTH_DIR_INFORMATION, FileName) + record.FileNameLength > filled)
            break;
        entries.push_back(entry_of(record));
        if (record.NextEntryOffset == 0)
            break;
        offset += record.NextEntryOffset;
    }
}

} // namespace

// The file system is asked again until its answers fill the listing or the scan ends; an error
// after some entries waits for the next call, which meets it again.
host::NtResult<host::DirectoryListing> MachineKernel::query_directory(host::KernelHandle handle,
                                                                      std::u16string_view pattern, bool restart_scan)
{
    HANDLE directory = kernel_handle(handle);
    if (!directory)
        return platform::fail(STATUS_INVALID_HANDLE);
    if (!NtName::fits(pattern))
        return platform::fail(STATUS_OBJECT_NAME_INVALID);
    NtName wanted(pattern.empty() ? every_name : pattern);
    // LONGLONG storage: the records hold 8-byte fields and are 8-byte aligned in the buffer.
    std::vector<LONGLONG> buffer(listing_buffer_bytes / sizeof(LONGLONG));
    host::DirectoryListing listing;
    for (std::size_t gathered = 0; gathered < listing_bytes;) {
        IO_STATUS_BLOCK status_block{};
        NTSTATUS status = ZwQueryDirectoryFile(directory, nullptr, nullptr, nullptr, &status_block, buffer.data(),
                                               listing_buffer_bytes, FileBothDirectoryInformation, FALSE,
                                               wanted.string(), restart_scan && gathered == 0);
        if (!NT_SUCCESS(status)) {
            if (listing.entries.empty())
                return platform::fail(status);
            listing.complete = status == STATUS_NO_MORE_FILES;
            break;
        }
        std::size_t filled = std::min<std::size_t>(status_block.Information, listing_buffer_bytes);
        unpack_records(reinterpret_cast<const unsigned char *>(buffer.data()), filled, listing.entries);
        // A file system that answers success with nothing would never end the scan.
        if (filled == 0)
            break;
        gathered += filled;
    }
    return listing;
}

} // namespace machine
