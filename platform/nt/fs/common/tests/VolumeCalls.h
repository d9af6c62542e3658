// The kernel calls the file-system tests make on a mounted volume: opening, writing and reading
// whole files, listing folders, renaming, and asking the volume what it is.
#pragma once

#include "../../../tests/KernelFixture.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace nt::test {

// Sharing everything by default means a handle a test still holds does not make its next open of
// the same file fail with a sharing violation.
inline constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// `information` tells what the open did, such as FILE_OPENED or FILE_CREATED, and means something
// only when `status` is a success.
struct Created {
    NTSTATUS status;
    ULONG_PTR information;
    ob::UniqueHandle handle;
};

// SYNCHRONIZE and FILE_SYNCHRONOUS_IO_NONALERT belong together, as the kernel refuses the option
// without the access. They make later calls on the handle finish before returning, so the other
// helpers pass no event and read their status block at once. They also give the file object a
// current position, which read_file depends on.
inline Created create(const std::u16string &path, ACCESS_MASK access, ULONG disposition, ULONG options = 0,
                      ULONG attributes = FILE_ATTRIBUTE_NORMAL, ULONG share = share_all)
{
    UNICODE_STRING name = unicode(path.c_str());
    OBJECT_ATTRIBUTES object;
    // The case-insensitive flag lets a path in other case reach the same file, as the tree's MIXED
    // CASE.TXT check expects.
    InitializeObjectAttributes(&object, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK status_block{};
    Created result{STATUS_UNSUCCESSFUL, 0, {}};
    result.status = ZwCreateFile(result.handle.put(), access | SYNCHRONIZE, &object, &status_block, nullptr, attributes,
                                 share, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    result.information = status_block.Information;
    return result;
}

// Creates the file or empties an existing one, then writes all data in a single call, so the size
// has to fit a ULONG. A read-only attribute stops later opens for writing, not the handle that
// created the file, so the write still goes through.
inline NTSTATUS write_file(const std::u16string &path, const std::string &data, ULONG attributes = FILE_ATTRIBUTE_NORMAL)
{
    Created file = create(path, GENERIC_READ | GENERIC_WRITE, FILE_OVERWRITE_IF, FILE_NON_DIRECTORY_FILE, attributes);
    if (!NT_SUCCESS(file.status))
        return file.status;
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER at{};
    return ZwWriteFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, const_cast<char *>(data.data()),
                       static_cast<ULONG>(data.size()), &at, nullptr);
}

// After a failed read, `data` keeps whatever arrived before the failure.
struct ReadBack {
    NTSTATUS status;
    std::string data;
};

// Reads without an offset, so each call goes on from the handle's current position until the end
// of the file is reported. A file of 5 MiB takes 20 full chunks of 256 KiB and a 21st call that
// meets the end; an empty file meets it on the first call and gives success with no data.
inline ReadBack read_file(const std::u16string &path)
{
    Created file = create(path, GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (!NT_SUCCESS(file.status))
        return {file.status, {}};
    std::string data;
    std::vector<char> chunk(256 * 1024);
    while (true) {
        IO_STATUS_BLOCK status_block{};
        NTSTATUS status = ZwReadFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, chunk.data(),
                                     static_cast<ULONG>(chunk.size()), nullptr, nullptr);
        if (status == STATUS_END_OF_FILE)
            return {STATUS_SUCCESS, data};
        if (!NT_SUCCESS(status))
            return {status, data};
        // Only the count in Information is valid, since the last chunk is usually shorter than the
        // buffer.
        data.append(chunk.data(), status_block.Information);
    }
}

// `short_name` is empty where the entry reports none, and `size` is the end of file in bytes.
struct Listed {
    std::u16string name;
    std::u16string short_name;
    ULONG attributes;
    LONGLONG size;
};

// The names of a directory as FileBothDirectoryInformation gives them, "." and ".." too where the
// file system lists them.
inline Result<std::vector<Listed>> list(HANDLE directory)
{
    std::vector<Listed> names;
    std::vector<unsigned char> buffer(4096);
    // The first query restarts the scan, so a handle that was listed before begins again from the
    // top; later queries continue where the buffer ran out.
    for (bool first = true;; first = false) {
        IO_STATUS_BLOCK status_block{};
        NTSTATUS status = ZwQueryDirectoryFile(directory, nullptr, nullptr, nullptr, &status_block, buffer.data(),
                                               static_cast<ULONG>(buffer.size()), FileBothDirectoryInformation, FALSE,
                                               nullptr, first);
        // A first query that matches nothing may answer STATUS_NO_SUCH_FILE instead of
        // STATUS_NO_MORE_FILES. Both end the listing without an error.
        if (status == STATUS_NO_MORE_FILES || status == STATUS_NO_SUCH_FILE)
            return names;
        if (!NT_SUCCESS(status))
            return fail(status);
        for (std::size_t at = 0;;) {
            auto *entry = reinterpret_cast<FILE_BOTH_DIR_INFORMATION *>(buffer.data() + at);
            // The lengths are in bytes and the names carry no terminator, so half the length is
            // the number of characters.
            names.push_back({std::u16string(reinterpret_cast<const char16_t *>(entry->FileName), entry->FileNameLength / 2),
                             std::u16string(reinterpret_cast<const char16_t *>(entry->ShortName), entry->ShortNameLength / 2),
                             entry->FileAttributes, entry->EndOfFile.QuadPart});
            if (!entry->NextEntryOffset)
                break;
            // The offset counts from the current entry, not from the start of the buffer, and is 0
            // in the last one.
            at += entry->NextEntryOffset;
        }
    }
}

inline Result<std::vector<Listed>> list(const std::u16string &path)
{
    Created directory = create(path, FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (!NT_SUCCESS(directory.status))
        return fail(directory.status);
    return list(directory.handle.get());
}

// Renaming needs DELETE access to the source. No directory option is given, so files and folders
// both work.
inline NTSTATUS rename_to(const std::u16string &from, const std::u16string &to, bool replace)
{
    Created file = create(from, DELETE, FILE_OPEN);
    if (!NT_SUCCESS(file.status))
        return file.status;
    // The zeroed buffer leaves RootDirectory null, so the target has to be a full path. The name
    // goes in without a terminator: 12 characters add 24 bytes.
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + to.size() * sizeof(char16_t));
    auto *info = reinterpret_cast<FILE_RENAME_INFORMATION *>(buffer.data());
    info->ReplaceIfExists = replace;
    info->FileNameLength = static_cast<ULONG>(to.size() * sizeof(char16_t));
    std::memcpy(info->FileName, to.data(), info->FileNameLength);
    IO_STATUS_BLOCK status_block{};
    return ZwSetInformationFile(file.handle.get(), &status_block, info, static_cast<ULONG>(buffer.size()),
                                FileRenameInformation);
}

// The volume's record of the given class as its root answers it, empty where the root will not.
inline std::vector<unsigned char> volume_record(const std::u16string &root, FS_INFORMATION_CLASS type)
{
    // The buffer comes back at its full 512 bytes, zeroes after the record included, so callers
    // can take an empty result as failure and nothing else.
    Created opened = create(root, FILE_READ_ATTRIBUTES, FILE_OPEN);
    std::vector<unsigned char> buffer(512);
    IO_STATUS_BLOCK status_block{};
    if (!NT_SUCCESS(opened.status) ||
        !NT_SUCCESS(ZwQueryVolumeInformationFile(opened.handle.get(), &status_block, buffer.data(),
                                                 static_cast<ULONG>(buffer.size()), type)))
        return {};
    return buffer;
}

inline std::u16string file_system_of(const std::u16string &root)
{
    auto buffer = volume_record(root, FileFsAttributeInformation);
    // The placeholder text matches no file system's name, so a comparison in a test fails and
    // shows why.
    if (buffer.empty())
        return u"(query failed)";
    const auto *record = reinterpret_cast<const FILE_FS_ATTRIBUTE_INFORMATION *>(buffer.data());
    return std::u16string(reinterpret_cast<const char16_t *>(record->FileSystemName), record->FileSystemNameLength / 2);
}

struct LabelAndSerial {
    std::u16string label;
    ULONG serial;
};

inline LabelAndSerial label_of(const std::u16string &root)
{
    auto buffer = volume_record(root, FileFsVolumeInformation);
    // A volume without a label gives an empty string, which stays distinct from a failed query.
    if (buffer.empty())
        return {u"(query failed)", 0};
    const auto *record = reinterpret_cast<const FILE_FS_VOLUME_INFORMATION *>(buffer.data());
    return {std::u16string(reinterpret_cast<const char16_t *>(record->VolumeLabel), record->VolumeLabelLength / 2),
            record->VolumeSerialNumber};
}

// A failed query gives a record of zeroes, so callers that divide by its fields have to check them
// first.
inline FILE_FS_SIZE_INFORMATION size_of(const std::u16string &root)
{
    auto buffer = volume_record(root, FileFsSizeInformation);
    FILE_FS_SIZE_INFORMATION size{};
    if (!buffer.empty())
        std::memcpy(&size, buffer.data(), sizeof size);
    return size;
}

} // namespace nt::test
