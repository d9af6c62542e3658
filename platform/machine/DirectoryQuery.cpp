// Directory listings: FileBothDirectoryInformation records, unpacked into entries.
#include "machine/MachineKernel.h"

#include "machine/NtName.h"

#include <vector>

namespace machine {
namespace {

// Room for a few hundred entries per request; the listing goes on in the next call.
constexpr ULONG listing_buffer_bytes = 64u << 10;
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

} // namespace

host::NtResult<std::vector<host::DirectoryEntry>> MachineKernel::query_directory(host::KernelHandle handle,
                                                                                 std::u16string_view pattern,
                                                                                 bool restart_scan)
{
    HANDLE directory = kernel_handle(handle);
    if (!directory)
        return platform::fail(STATUS_INVALID_HANDLE);
    if (!NtName::fits(pattern))
        return platform::fail(STATUS_OBJECT_NAME_INVALID);
    NtName wanted(pattern.empty() ? every_name : pattern);
    // LONGLONG storage: the records hold 8-byte fields and are 8-byte aligned in the buffer.
    std::vector<LONGLONG> buffer(listing_buffer_bytes / sizeof(LONGLONG));
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = ZwQueryDirectoryFile(directory, nullptr, nullptr, nullptr, &status_block, buffer.data(),
                                           listing_buffer_bytes, FileBothDirectoryInformation, FALSE, wanted.string(),
                                           restart_scan);
    if (!NT_SUCCESS(status))
        return platform::fail(status);
    std::vector<host::DirectoryEntry> entries;
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
    std::size_t filled = std::min<std::size_t>(status_block.Information, listing_buffer_bytes);
    for (std::size_t offset = 0; offset + offsetof(FILE_BOTH_DIR_INFORMATION, FileName) <= filled;) {
        const auto &record = *reinterpret_cast<const FILE_BOTH_DIR_INFORMATION *>(bytes + offset);
        if (offset + offsetof(FILE_BOTH_DIR_INFORMATION, FileName) + record.FileNameLength > filled)
            break;
        entries.push_back(entry_of(record));
        if (record.NextEntryOffset == 0)
            break;
        offset += record.NextEntryOffset;
    }
    return entries;
}

} // namespace machine
