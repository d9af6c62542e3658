// The kernel double's information calls: basic and standard information, delete on close,
// rename and directory listings.
#include "FakeKernel.h"
#include "FakeKernelShared.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace host::testing {

namespace fs = std::filesystem;

// Answers questions about open files and changes them by going to the Linux file behind a handle.
// The calls that do real work take lock_, turn the handle into its Open record with find, and then
// act on the record's Linux path or descriptor. Linux errors come back as NT statuses through
// status_of_errno. Attributes come from two places: the owner's write bit on disk and
// kept_attributes_, which is keyed by Linux path and so has to follow a rename. A directory scan
// keeps its snapshot and position in the Open record between calls.
NtResult<BasicInformation> FakeKernel::query_basic_information(KernelHandle handle)
{
    std::lock_guard guard(lock_);
    std::shared_ptr<Open> open = PLATFORM_TRY(find(handle));
    struct stat st = PLATFORM_TRY(file_status(open->target.linux_path));
    ULONG attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // A kept record replaces the default archive bit instead of adding to it, so a file saved as
    // hidden alone reports hidden without archive. The directory bit is carried over because it
    // comes from the file's mode.
    if (auto kept = kept_attributes_.find(open->target.linux_path); kept != kept_attributes_.end())
        attributes = (attributes & FILE_ATTRIBUTE_DIRECTORY) | kept->second;
    // Read-only comes from the mode and must be added after the kept bits, which would otherwise
    // overwrite it.
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // struct stat has no creation time, so the status change time fills both the first field and
    // the last.
    return BasicInformation{ticks_of(st.st_ctim), ticks_of(st.st_atim), ticks_of(st.st_mtim), ticks_of(st.st_ctim),
                            attributes};
}

NTSTATUS FakeKernel::set_basic_information(KernelHandle handle, const BasicInformation &information)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return open.error();
    // The right is checked before the zero test, so a handle without it is refused even when
    // nothing would change.
    if (!(open.value()->access & FILE_WRITE_ATTRIBUTES))
        return STATUS_ACCESS_DENIED;
    // Read-only is the one attribute a Linux file can keep: it is its owner's write permission.
    if (information.file_attributes == 0)
        return STATUS_SUCCESS;
    const std::string &path = open.value()->target.linux_path;
    auto status = file_status(path);
    if (!status)
        return status.error();
    const struct stat &st = status.value();
    // The rest is kept beside, as the machine's host folder keeps it.
    kept_attributes_[path] = information.file_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                            FILE_ATTRIBUTE_ARCHIVE);
    // Only the owner's write bit moves. Mode 0100644 made read-only becomes 0100444, and the mask
    // 07777 strips the file type to leave 0444 for chmod.
    mode_t mode = (information.file_attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
    return ::chmod(path.c_str(), mode & 07777) == 0 ? STATUS_SUCCESS : status_of_errno(errno);
}

NtResult<StandardInformation> FakeKernel::query_standard_information(KernelHandle handle)
{
    std::lock_guard guard(lock_);
    std::shared_ptr<Open> open = PLATFORM_TRY(find(handle));
    struct stat st = PLATFORM_TRY(file_status(open->target.linux_path));
    bool directory = S_ISDIR(st.st_mode);
    LONGLONG size = directory ? 0 : st.st_size;
    // Linux counts st_blocks in units of 512 bytes, so 8 blocks give an allocation of 4096. That
    // can differ from the size, which is the length in bytes and is 0 for a directory.
    return StandardInformation{st.st_blocks * 512, size, static_cast<ULONG>(st.st_nlink),
                               open->delete_on_close, directory};
}

NTSTATUS FakeKernel::set_end_of_file(KernelHandle handle, LONGLONG end_of_file)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return open.error();
    if (open.value()->fd < 0 || open.value()->target.kind != Target::Kind::file)
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!(open.value()->access & FILE_WRITE_DATA))
        return STATUS_ACCESS_DENIED;
    // Works on the open descriptor, not the path. A longer end extends the file with zeros, a
    // shorter one cuts it.
    return ::ftruncate(open.value()->fd, end_of_file) == 0 ? STATUS_SUCCESS : status_of_errno(errno);
}

NTSTATUS FakeKernel::set_delete_on_close(KernelHandle handle, bool delete_file)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return open.error();
    if (!(open.value()->access & DELETE))
        return STATUS_ACCESS_DENIED;
    struct stat st{};
    // A file without its owner's write bit counts as read-only and is refused. When stat itself
    // fails, this test is passed over.
    if (::stat(open.value()->target.linux_path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        return STATUS_CANNOT_DELETE;
    // Just a mark on the open record; nothing is removed here, and passing false takes the mark
    // back.
    open.value()->delete_on_close = delete_file;
    return STATUS_SUCCESS;
}

NTSTATUS FakeKernel::rename(KernelHandle handle, std::u16string_view new_path, bool replace_existing)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return open.error();
    auto target = resolve(std::u16string(new_path), 0);
    if (!target)
        return target.error();
    if (target.value().kind != Target::Kind::file)
        return STATUS_OBJECT_NAME_INVALID;
    if (!target.value().parent_exists)
        return STATUS_OBJECT_PATH_NOT_FOUND;
    // Linux rename silently replaces an existing file, so the collision has to be found before the
    // call.
    if (!replace_existing && fs::exists(target.value().linux_path))
        return STATUS_OBJECT_NAME_COLLISION;
    if (::rename(open.value()->target.linux_path.c_str(), target.value().linux_path.c_str()) != 0)
        return status_of_errno(errno);
    // The record is looked up by the old path, so this must come before the open's path is
    // updated. Without the move, a hidden file would lose its bit on being renamed.
    if (auto kept = kept_attributes_.extract(open.value()->target.linux_path))
        kept_attributes_[target.value().linux_path] = kept.mapped();
    // Later calls on this handle find the file by path and would otherwise look under the old
    // name.
    open.value()->target.linux_path = target.value().linux_path;
    return STATUS_SUCCESS;
}

// The whole rest of the scan in one listing, which therefore completes it.
NtResult<DirectoryListing> FakeKernel::query_directory(KernelHandle handle, std::u16string_view pattern,
                                                       bool restart_scan)
{
    std::lock_guard guard(lock_);
    auto found = find(handle);
    if (!found)
        return platform::fail(found.error());
    Open &open = *found.value();
    if (!open.directory)
        return platform::fail(STATUS_INVALID_PARAMETER);
    // The snapshot is built on the first call or on a restart. In between, the pattern argument is
    // not looked at and the scan goes on with the names already chosen.
    if (restart_scan || !open.scanned) {
        open.listing.clear();
        open.listed = 0;
        open.scanned = true;
        std::u16string wanted = pattern.empty() ? u"*" : std::u16string(pattern);
        std::vector<std::u16string> names{u".", u".."};
        std::error_code error;
        // With the error code, a folder that cannot be opened gives an empty iteration instead of
        // an exception.
        for (const auto &entry : fs::directory_iterator(open.target.linux_path, error))
            names.push_back(utf16_of(entry.path().filename().string()));
        // The sort starts at the third name, which keeps the two dot entries in front.
        std::sort(names.begin() + 2, names.end());
        for (const auto &name : names) {
            if (!matches(name, wanted))
                continue;
            struct stat st{};
            std::string full = open.target.linux_path + "/" + utf8_of(name);
            // stat follows symbolic links, so a link whose target is gone is left out of the
            // listing.
            if (::stat(full.c_str(), &st) != 0)
                continue;
            DirectoryEntry entry;
            entry.name = name;
            entry.creation_time = entry.change_time = ticks_of(st.st_ctim);
            entry.last_access_time = ticks_of(st.st_atim);
            entry.last_write_time = ticks_of(st.st_mtim);
            entry.end_of_file = S_ISDIR(st.st_mode) ? 0 : st.st_size;
            entry.allocation_size = st.st_blocks * 512;
            entry.file_attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
            if (!(st.st_mode & S_IWUSR))
                entry.file_attributes |= FILE_ATTRIBUTE_READONLY;
            open.listing.push_back(std::move(entry));
        }
        // A fresh scan that matches nothing has its own status. The scan still counts as started,
        // so a further call without a restart reports no more files instead.
        if (open.listing.empty())
            return platform::fail(STATUS_NO_SUCH_FILE);
    }
    if (open.listed >= open.listing.size())
        return platform::fail(STATUS_NO_MORE_FILES);
    DirectoryListing batch{{open.listing.begin() + static_cast<std::ptrdiff_t>(open.listed), open.listing.end()}, true};
    // With five entries, the first call returns five and sets listed to 5. The next finds 5 >= 5
    // and ends the scan.
    open.listed = open.listing.size();
    return batch;
}

} // namespace host::testing

namespace host::testing {

// A folder of the host keeps neither streams nor security here; Windows answers the same of a
// file system without them.
ControlResult FakeKernel::query_information(KernelHandle, FILE_INFORMATION_CLASS, ULONG)
{
    return {STATUS_INVALID_PARAMETER, {}};
}

NtResult<std::vector<std::byte>> FakeKernel::query_security(KernelHandle, SECURITY_INFORMATION)
{
    return platform::fail(STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS FakeKernel::set_security(KernelHandle, SECURITY_INFORMATION, std::span<const std::byte>)
{
    return STATUS_INVALID_DEVICE_REQUEST;
}

} // namespace host::testing
