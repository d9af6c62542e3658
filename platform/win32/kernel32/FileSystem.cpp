// The name-based file calls: each opens what it names for just the access it needs, asks the
// kernel, and closes again.
#include "host/common/StatusMapping.h"
#include "host/common/Utf16.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/DosPath.h"
#include "win32/kernel32/KernelFile.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>

using namespace win32;

namespace {

constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD settable_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Opens a named object; the error is already the thread's last error when it fails.
std::shared_ptr<KernelFile> open_named(LPCSTR name, ACCESS_MASK access, ULONG disposition, ULONG options,
                                       NTSTATUS *status = nullptr)
{
    if (name == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    auto path = nt_path_of(name, current_directory());
    if (!path) {
        SetLastError(path.error());
        return nullptr;
    }
    host::CreateFileRequest request{std::move(path.value()), static_cast<ACCESS_MASK>(access | SYNCHRONIZE), 0, share_all, disposition,
                                    options | FILE_SYNCHRONOUS_IO_NONALERT};
    auto file = open_kernel_file(request, nullptr, status);
    if (!file) {
        SetLastError(file.error());
        return nullptr;
    }
    return file.value();
}

FILETIME filetime_of(LONGLONG ticks)
{
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<ULONGLONG>(ticks) >> 32)};
}

// Most names are ASCII, which is the same in UTF-8: those are copied as they are, with no
// string made for them.
void copy_name(char *into, size_t capacity, const std::u16string &name)
{
    size_t length = std::min(name.size(), capacity - 1);
    bool ascii = std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), into,
                       [](char16_t c) { return static_cast<char>(c); });
    } else {
        std::string text = host::utf8_of(name);
        length = std::min(text.size(), capacity - 1);
        std::memcpy(into, text.data(), length);
    }
    into[length] = '\0';
}

void fill_find_data(const host::DirectoryEntry &entry, LPWIN32_FIND_DATAA out)
{
    std::memset(out, 0, sizeof(*out));
    out->dwFileAttributes = entry.file_attributes ? entry.file_attributes : FILE_ATTRIBUTE_NORMAL;
    out->ftCreationTime = filetime_of(entry.creation_time);
    out->ftLastAccessTime = filetime_of(entry.last_access_time);
    out->ftLastWriteTime = filetime_of(entry.last_write_time);
    out->nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(entry.end_of_file) >> 32);
    out->nFileSizeLow = static_cast<DWORD>(entry.end_of_file);
    copy_name(out->cFileName, sizeof(out->cFileName), entry.name);
    copy_name(out->cAlternateFileName, sizeof(out->cAlternateFileName), entry.short_name);
}

// An open directory and the entries it has given but the program has not taken yet.
class Search final : public HandleObject {
public:
    Search(std::shared_ptr<KernelFile> folder, std::u16string pattern)
        : folder_(std::move(folder)), pattern_(std::move(pattern))
    {
    }

    // The first query restarts the scan; the later ones go on where it stopped. Once a listing
    // came with the scan's end, there is nothing left to ask for.
    NTSTATUS fill(bool restart)
    {
        if (ended_)
            return STATUS_NO_MORE_FILES;
        auto listing = folder_->kernel().query_directory(folder_->handle(), pattern_, restart);
        if (!listing)
            return listing.error();
        ended_ = listing.value().complete;
        auto &entries = listing.value().entries;
        pending_.insert(pending_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        return pending_.empty() ? STATUS_NO_MORE_FILES : STATUS_SUCCESS;
    }

    NTSTATUS next(LPWIN32_FIND_DATAA out)
    {
        if (pending_.empty()) {
            NTSTATUS status = fill(false);
            if (!NT_SUCCESS(status))
                return status;
        }
        fill_find_data(pending_.front(), out);
        pending_.pop_front();
        return STATUS_SUCCESS;
    }

private:
    std::shared_ptr<KernelFile> folder_;
    std::u16string pattern_;
    std::deque<host::DirectoryEntry> pending_;
    bool ended_ = false;
};

} // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName)
{
    auto file = open_named(lpFileName, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT);
    if (!file)
        return INVALID_FILE_ATTRIBUTES;
    auto basic = file->kernel().query_basic_information(file->handle());
    if (!basic) {
        report_status(basic.error());
        return INVALID_FILE_ATTRIBUTES;
    }
    return basic.value().file_attributes ? basic.value().file_attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    auto file = open_named(lpFileName, FILE_WRITE_ATTRIBUTES, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT);
    if (!file)
        return FALSE;
    host::BasicInformation information;
    // Zero would mean "leave the attributes alone" to the kernel; Windows takes it as normal.
    DWORD attributes = dwFileAttributes & settable_attributes;
    information.file_attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return report_status(file->kernel().set_basic_information(file->handle(), information));
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    if (lpFileName == nullptr || lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder, pattern;
    split_search_path(lpFileName, folder, pattern);
    // A device is no entry of a folder.
    if (pattern.empty() || names_dos_device(lpFileName)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string &base = folder.empty() ? current_directory() : folder;
    NTSTATUS status = STATUS_SUCCESS;
    auto directory = open_named(base.c_str(), FILE_LIST_DIRECTORY, FILE_OPEN,
                                FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, &status);
    if (!directory) {
        // The folder of a search is a path: a missing one is a missing path.
        if (status == STATUS_OBJECT_NAME_NOT_FOUND)
            SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "*.*" is every name, with an extension or without.
    std::u16string wanted = pattern == "*.*" ? std::u16string(u"*") : host::utf16_of(pattern);
    auto search = std::make_shared<Search>(std::move(directory), std::move(wanted));
    status = search->fill(true);
    if (!NT_SUCCESS(status) || !NT_SUCCESS(status = search->next(lpFindFileData))) {
        SetLastError(status == STATUS_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : host::win32_error_of(status));
        return INVALID_HANDLE_VALUE;
    }
    return insert_handle(std::move(search));
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    auto search = std::dynamic_pointer_cast<Search>(find_handle(hFindFile));
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return report_status(search->next(lpFindFileData));
}

BOOL WINAPI FindClose(HANDLE hFindFile)
{
    if (!std::dynamic_pointer_cast<Search>(find_handle(hFindFile)) || !remove_handle(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The length copied without the NUL, or the size needed with it when the buffer is too small.
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR *lpFilePart)
{
    if (lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto full = full_path_of(lpFileName, current_directory());
    if (!full) {
        SetLastError(full.error());
        return 0;
    }
    const std::string &path = full.value();
    if (lpBuffer == nullptr || path.size() + 1 > nBufferLength)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
    if (lpFilePart) {
        // A path that names a folder by its trailing separator has no file part.
        std::size_t last = path.find_last_of('\\');
        *lpFilePart = last == std::string::npos || last + 1 == path.size() ? nullptr : lpBuffer + last + 1;
    }
    return static_cast<DWORD>(path.size());
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName)
{
    auto file = open_named(lpFileName, DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (!file)
        return FALSE;
    return report_status(file->kernel().set_delete_on_close(file->handle(), true));
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return MoveFileExA(lpExistingFileName, lpNewFileName, 0);
}

// Only replacing an existing target is known; a move that would need copying across volumes is
// not offered.
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    if (lpNewFileName == nullptr || (dwFlags & ~DWORD{MOVEFILE_REPLACE_EXISTING}) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto target = nt_path_of(lpNewFileName, current_directory());
    if (!target) {
        SetLastError(target.error());
        return FALSE;
    }
    auto file = open_named(lpExistingFileName, DELETE, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT);
    if (!file)
        return FALSE;
    return report_status(
        file->kernel().rename(file->handle(), target.value(), (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0));
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    auto folder = open_named(lpPathName, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE);
    return folder ? TRUE : FALSE;
}

// The file system refuses a folder that still holds entries.
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName)
{
    auto folder = open_named(lpPathName, DELETE, FILE_OPEN, FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT);
    if (!folder)
        return FALSE;
    return report_status(folder->kernel().set_delete_on_close(folder->handle(), true));
}
