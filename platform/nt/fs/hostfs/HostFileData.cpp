/*
 * Moves file data and answers questions and changes about an open file on a volume backed by a
 * host folder. read_write works on the open's descriptor directly, while query_information and
 * set_information hand tables of step functions to the common code. The query steps and may_delete
 * return a result; the other change steps complete the request themselves. Sizes and times come
 * from the host through the descriptor, but attributes and the creation time Windows set are kept
 * in the volume's store under the node's path. A rename therefore has to move the host file, its
 * store entry and its node together.
 */
#include "nt/drivers/IrpBuffer.h"
#include "nt/fs/common/FileChanges.h"
#include "nt/fs/common/FileQueries.h"
#include "nt/fs/common/Transfer.h"
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/hostfs/FileTimes.h"
#include "nt/fs/hostfs/HostNames.h"
#include "nt/fs/hostfs/HostVolume.h"
#include "nt/rtl/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

namespace nt::fs::hostfs {
namespace {

constexpr LONGLONG time_unchanged = 0;
constexpr LONGLONG time_not_updated = -1;
constexpr ULONG allocation_unit = 4096;

// Sidecar names are passed over because a listing of the folder leaves them out too, so a folder
// that looks empty to Windows counts as empty. One that cannot be read counts as not empty, which
// makes may_delete refuse it.
bool is_empty_directory(const std::string &path)
{
    DIR *listing = ::opendir(path.c_str());
    if (!listing)
        return false;
    bool empty = true;
    while (dirent *entry = ::readdir(listing)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != ".." && !is_sidecar_name(name)) {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

Result<FILE_BASIC_INFORMATION> basic_of(HostVolume &volume, OpenFile &open, Node &node)
{
    struct stat status {};
    if (::fstat(open.fd, &status) != 0)
        return fail(STATUS_UNEXPECTED_IO_ERROR);
    FILE_BASIC_INFORMATION info{};
    // The host has no place for the kept attributes, so they are looked up by path while the times
    // come from the descriptor. The creation time falls back to the last write time when none was
    // kept.
    ShownMetadata shown = shown_metadata_of(volume, node.path, status);
    info.CreationTime.QuadPart = shown.creation_time;
    info.LastAccessTime.QuadPart = filetime_of(status.st_atim);
    info.LastWriteTime.QuadPart = filetime_of(status.st_mtim);
    info.ChangeTime.QuadPart = filetime_of(status.st_ctim);
    info.FileAttributes = shown.attributes;
    return info;
}

Result<FILE_STANDARD_INFORMATION> standard_of(HostVolume &, OpenFile &open, Node &)
{
    struct stat status {};
    if (::fstat(open.fd, &status) != 0)
        return fail(STATUS_UNEXPECTED_IO_ERROR);
    FILE_STANDARD_INFORMATION info{};
    bool directory = S_ISDIR(status.st_mode);
    info.EndOfFile.QuadPart = directory ? 0 : status.st_size;
    // Rounds the size up to whole units: 5000 bytes give (5000 + 4095) / 4096 = 2 units, so 8192,
    // while an empty file or a folder stays at 0.
    info.AllocationSize.QuadPart = (info.EndOfFile.QuadPart + allocation_unit - 1) / allocation_unit * allocation_unit;
    info.NumberOfLinks = static_cast<ULONG>(status.st_nlink);
    info.Directory = directory;
    return info;
}

// Zero leaves a time as it is, and so does -1 (which asks the system to stop updating it).
timespec time_to_set(LONGLONG filetime)
{
    // UTIME_OMIT makes futimens leave that one time alone, so a request can change the write time
    // without touching the access time.
    if (filetime == time_unchanged || filetime == time_not_updated)
        return timespec{0, UTIME_OMIT};
    return timespec_of(filetime);
}

NTSTATUS set_basic(HostVolume &volume, OpenFile &open, Node &node, PIRP irp, const FILE_BASIC_INFORMATION &info)
{
    timespec times[2] = {time_to_set(info.LastAccessTime.QuadPart), time_to_set(info.LastWriteTime.QuadPart)};
    if (::futimens(open.fd, times) != 0)
        return complete(irp, STATUS_ACCESS_DENIED);
    // What is kept is read first and written back whole, so fields this request does not name,
    // such as the security, survive the change.
    WindowsMetadata metadata = volume.store.read(node.path);
    bool changed = false;
    if (info.CreationTime.QuadPart != time_unchanged && info.CreationTime.QuadPart != time_not_updated) {
        metadata.creation_time = info.CreationTime.QuadPart;
        changed = true;
    }
    // The host keeps its own change time; a change time given is not kept.
    if (info.FileAttributes) {
        // Zero attributes mean no change rather than clearing them all. Bits outside
        // kept_attributes are dropped here; the folder bit, for one, is worked out from the host
        // each time attributes are shown.
        metadata.attributes = info.FileAttributes & kept_attributes;
        changed = true;
    }
    if (changed)
        if (auto written = volume.store.write(node.path, metadata); !written)
            return complete(irp, written.error());
    return complete(irp, STATUS_SUCCESS);
}

// Only judges whether the file may go. The removal itself happens in clean_up_file, when the last
// open of the node is cleaned up.
NTSTATUS may_delete(HostVolume &volume, OpenFile &open, Node &node)
{
    if (volume.store.read(node.path).attributes & FILE_ATTRIBUTE_READONLY)
        return STATUS_CANNOT_DELETE;
    if (open.directory && !is_empty_directory(node.path))
        return STATUS_DIRECTORY_NOT_EMPTY;
    return STATUS_SUCCESS;
}

// The I/O manager has made the new name a path below this volume, or left it a bare name for
// the file's own directory.
NTSTATUS rename(HostVolume &volume, OpenFile &open, Node &node, PIRP irp, const FILE_RENAME_INFORMATION &info,
                ULONG length)
{
    auto named = common::rename_target(info, length, open.windows_path);
    if (!named)
        return complete(irp, named.error());
    const std::u16string &target_path = *named;
    auto target = resolve(volume.root, target_path);
    if (!target)
        return complete(irp, target.error());
    // The new name may lead back to the file being renamed, as when "notes.txt" becomes
    // "NOTES.TXT". That is no collision, and the destination then takes its last part from the
    // name given instead of the resolved path, which would bring the old case back.
    bool same_file = target->exists && target->path == node.path;
    if (target->exists && !same_file) {
        if (!info.ReplaceIfExists)
            return complete(irp, STATUS_OBJECT_NAME_COLLISION);
        struct stat status {};
        // A folder is never replaced, even when the request allows replacing.
        if (::stat(target->path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return complete(irp, STATUS_ACCESS_DENIED);
        if (volume.nodes.count(target->path))
            return complete(irp, STATUS_ACCESS_DENIED); // a file open elsewhere is not replaced
    }
    // A rename that changes only the case keeps the new case given.
    std::string destination = same_file ? target->parent + "/" + rtl::utf8_of(split_path(target_path)->back()) : target->path;
    if (::rename(node.path.c_str(), destination.c_str()) != 0)
        return complete(irp, STATUS_ACCESS_DENIED);
    volume.store.moved(node.path, destination);
    // Taking the map entry out and putting it back under a new key keeps the Node at its address,
    // so the pointers to it in other opens and in FsContext stay good. The key and node.path must
    // stay equal, because nodes are later erased by node.path.
    auto entry = volume.nodes.extract(node.path);
    node.path = destination;
    entry.key() = destination;
    volume.nodes.insert(std::move(entry));
    open.windows_path = target_path;
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS set_end_of_file(HostVolume &, OpenFile &open, Node &, PIRP irp, LONGLONG end, bool allocation)
{
    if (!(open.access & FILE_WRITE_DATA) || open.directory)
        return complete(irp, STATUS_ACCESS_DENIED);
    if (end < 0)
        return complete(irp, STATUS_INVALID_PARAMETER);
    struct stat status {};
    if (::fstat(open.fd, &status) != 0)
        return complete(irp, STATUS_UNEXPECTED_IO_ERROR);
    // An allocation only ever cuts a file short; the host allocates as it writes.
    if (allocation && end >= status.st_size)
        return complete(irp, STATUS_SUCCESS);
    // For an end-of-file request the new end may also lie past the old one, and the file then
    // grows with zeros. An allocation request gets here only to shorten: on a file of 10000 bytes,
    // 8192 cuts it and 16384 has already returned.
    if (::ftruncate(open.fd, end) != 0)
        return complete(irp, errno == ENOSPC || errno == EFBIG ? STATUS_DISK_FULL : STATUS_ACCESS_DENIED);
    return complete(irp, STATUS_SUCCESS);
}

// The steps are matched by position, so their order here must follow the members of the common
// structures.
constexpr common::FileQuerySteps<HostVolume, OpenFile, Node> file_queries{basic_of, standard_of};
constexpr common::FileChangeSteps<HostVolume, OpenFile, Node> file_changes{set_basic, may_delete, rename,
                                                                          set_end_of_file};

} // namespace

NTSTATUS HostVolume::read_write(PIRP irp, common::VolumeGuard &guard)
{
    auto found = common::opened(files, IoGetCurrentIrpStackLocation(irp)->FileObject);
    // An open of the volume itself has no node, so neither it nor a folder counts as something to
    // transfer to or from.
    auto request = common::take_transfer(irp, found.node && !found.open->directory);
    if (!request)
        return complete(irp, request.error());
    // Copied out before the unlock, since found refers to the volume's table of opens, which the
    // lock guards.
    int fd = found.open->fd;
    guard.unlock(); // the data moves through the open's own descriptor
    auto [read, length, to_end, place, data] = *request;
    LONGLONG offset = static_cast<LONGLONG>(place);
    // Only an append needs the file's size; a read finds the end itself.
    if (to_end) {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return complete(irp, STATUS_UNEXPECTED_IO_ERROR);
        offset = status.st_size;
    }
    std::size_t done = 0;
    // The host may move less than asked, so the loop goes on from where it stopped. Reading 10000
    // bytes from the start of a 6000-byte file gets 6000, then 0 at offset 6000, and succeeds with
    // 6000; a read starting at 6000 gets nothing and ends as STATUS_END_OF_FILE.
    while (done < length) {
        ssize_t n = read ? ::pread(fd, data + done, length - done, offset + static_cast<LONGLONG>(done))
                         : ::pwrite(fd, data + done, length - done, offset + static_cast<LONGLONG>(done));
        // A signal interrupted the call before anything moved, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return complete(irp, errno == ENOSPC ? STATUS_DISK_FULL : STATUS_UNEXPECTED_IO_ERROR);
        if (n == 0)
            break; // the end of the file
        done += static_cast<std::size_t>(n);
    }
    if (read && done == 0)
        return complete(irp, STATUS_END_OF_FILE); // nothing at or past the end
    return complete(irp, STATUS_SUCCESS, done);
}

NTSTATUS HostVolume::query_information(PIRP irp)
{
    return common::query_file(*this, files, irp, file_queries);
}

NTSTATUS HostVolume::set_information(PIRP irp)
{
    return common::change_file(*this, files, irp, file_changes);
}

} // namespace nt::fs::hostfs
