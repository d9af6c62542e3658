/*
 * Stands in for a kernel in tests by mapping NT paths onto Linux folders, disk images and
 * registered device handlers. create_file resolves a path, checks it against the other opens and
 * stores an Open under a new handle; the later calls look that handle up and work on the Open
 * behind it. The tables are shared state guarded by lock_, which resolve, find and shares_with
 * expect their caller to hold. Transfers and device handlers run after the lock is released, on a
 * shared pointer or a copy taken under it.
 */
#include "FakeKernel.h"
#include "FakeKernelShared.h"

#include "host/common/Utf16.h"

#include <winternl.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host::testing {
namespace {

namespace fs = std::filesystem;

// Up to eight links are followed for one path and a ninth fails it, so links that point at each
// other end in an error and not in endless recursion.
constexpr int max_link_depth = 8;
// The rights that take part in sharing. Access to attributes alone makes no demand on another
// open's share mode.
constexpr ACCESS_MASK data_access = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE;
constexpr ACCESS_MASK all_file_rights = 0x1FF;
bool starts_with_folded(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}

// Adds the specific rights that the generic bits stand for, because the sharing and transfer
// checks look only at specific ones. GENERIC_READ alone would otherwise open a file and then be
// denied every read. The generic bits stay set.
ACCESS_MASK expand_generic(ACCESS_MASK access)
{
    if (access & GENERIC_ALL)
        access |= all_file_rights | DELETE;
    if (access & GENERIC_READ)
        access |= FILE_READ_DATA | FILE_READ_ATTRIBUTES;
    if (access & GENERIC_WRITE)
        access |= FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES;
    return access;
}

// Empty parts are dropped, so "\a\\b\" gives "a" and "b", and a lone "\" gives nothing.
std::vector<std::u16string> components(std::u16string_view tail)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start < tail.size()) {
        size_t end = tail.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = tail.size();
        if (end > start)
            parts.emplace_back(tail.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Names match without case, as the host-folder file system matches them; a name that matches
// nothing is taken as written, for a create.
fs::path entry_named(const fs::path &folder, const std::string &name)
{
    std::error_code error;
    // The exact spelling wins before the folder is searched, which matters on Linux, where "File"
    // and "file" can both exist. If neither is spelled as asked, the first match in directory
    // order is taken.
    if (fs::exists(folder / name, error))
        return folder / name;
    std::u16string wanted = upper(utf16_of(name));
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (upper(utf16_of(entry.path().filename().string())) == wanted)
            return entry.path();
    return folder / name;
}

} // namespace

FakeKernel::FakeKernel(MachineLayout layout, MachineConfig config)
    : layout_(std::move(layout)), config_(std::move(config))
{
    // The disks machine.conf lists are plugged in when the machine boots.
    for (const DiskConfig &disk : config_.disks) {
        // A relative image path is taken from the machine's root. An image that is not a regular
        // file is left out without an error and uses up no disk number.
        fs::path image = fs::path(disk.image).is_absolute() ? fs::path(disk.image) : layout_.root / disk.image;
        if (fs::is_regular_file(image))
            disks_.push_back({next_disk_++, fs::canonical(image).string(), disk.removable});
    }
}

FakeKernel::~FakeKernel() = default;

void FakeKernel::add_device(const std::u16string &nt_name, ControlHandler handler)
{
    std::lock_guard guard(lock_);
    // The name is stored in upper case because resolve looks it up that way. Adding a name again
    // replaces its handler.
    devices_[upper(nt_name)] = std::move(handler);
}

std::size_t FakeKernel::open_count() const
{
    std::lock_guard guard(lock_);
    return opens_.size();
}

std::vector<std::u16string> FakeKernel::loaded_drivers() const
{
    std::lock_guard guard(lock_);
    std::vector<std::u16string> names;
    for (const auto &[name, loaded] : drivers_)
        names.push_back(name);
    return names;
}

bool FakeKernel::is_shut_down() const
{
    std::lock_guard guard(lock_);
    return shut_down_;
}

// Turns an NT path into a volume, a Linux file or a device. Names under the DOS prefixes go
// through links first and configured drives second; other paths must equal a disk's or a device's
// full name, apart from case.
NtResult<FakeKernel::Target> FakeKernel::resolve(std::u16string path, int depth) const
{
    if (depth > max_link_depth)
        return platform::fail(STATUS_OBJECT_PATH_NOT_FOUND);
    for (std::u16string_view prefix : {u"\\??\\", u"\\DosDevices\\", u"\\GLOBAL??\\"}) {
        if (!starts_with_folded(path, prefix))
            continue;
        std::u16string rest = path.substr(prefix.size());
        std::u16string name = rest.substr(0, rest.find(u'\\'));
        std::u16string tail = rest.substr(name.size());
        // A link hides a configured drive of the same letter, and the last target in its list is
        // the one used. The tail is put behind that target and the whole path is resolved from the
        // start.
        if (auto link = links_.find(upper(name)); link != links_.end() && !link->second.empty())
            return resolve(link->second.back() + tail, depth + 1);
        if (name.size() == 2 && name[1] == u':') {
            // Only the requested letter is folded, so the configured letters have to be upper
            // case.
            auto drive = std::find_if(config_.drives.begin(), config_.drives.end(),
                                      [&](const DriveConfig &d) { return upper(name)[0] == d.letter; });
            if (drive == config_.drives.end())
                return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
            fs::path folder = layout_.root / drive->folder;
            // "C:" with no tail names the volume, whereas "C:\" goes on below and names the root
            // folder as a file target.
            if (tail.empty())
                return Target{Target::Kind::volume, folder.string(), {}, true};
            // ".." is folded by user mode before a path reaches the kernel; here it is no name at all.
            if ((tail + u"\\").find(u"\\..\\") != std::u16string::npos)
                return platform::fail(STATUS_OBJECT_NAME_INVALID);
            fs::path full = folder;
            for (const std::u16string &part : components(tail))
                full = entry_named(full, utf8_of(part));
            Target target{Target::Kind::file, full.string(), {}, true};
            // Folders missing further up also make this false, which lets create_file tell a
            // missing path from a missing last name.
            target.parent_exists = fs::is_directory(full.parent_path());
            return target;
        }
        return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
    }
    for (const AttachedDisk &disk : disks_) {
        // A disk opens as a file target on its image, so reads, writes and sharing work on it as
        // on an ordinary file.
        if (upper(path) == upper(disk_device_name(disk)))
            return Target{Target::Kind::file, disk.image_path, {}, true};
    }
    if (devices_.count(upper(path)))
        return Target{Target::Kind::device, {}, upper(path), true};
    return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
}

// Sharing must hold in both directions: the new open has to allow what each earlier one does, and
// each earlier one what the new one wants. If a file is open with share mode 0, a second reader
// that offers FILE_SHARE_READ passes the first test and fails the second.
bool FakeKernel::shares_with(const std::string &key, ACCESS_MASK access, ULONG share) const
{
    for (const auto &[handle, open] : opens_) {
        if (open->target.linux_path != key || open->target.kind != Target::Kind::file)
            continue;
        auto conflicts = [](ACCESS_MASK a, ULONG s) {
            return ((a & (FILE_READ_DATA)) && !(s & FILE_SHARE_READ)) ||
                   ((a & (FILE_WRITE_DATA | FILE_APPEND_DATA)) && !(s & FILE_SHARE_WRITE)) ||
                   ((a & DELETE) && !(s & FILE_SHARE_DELETE));
        };
        if ((open->access & data_access) && conflicts(open->access, share))
            return false;
        if ((access & data_access) && conflicts(access, open->share))
            return false;
    }
    return true;
}

std::u16string FakeKernel::last_create_path() const
{
    std::lock_guard guard(lock_);
    return last_create_path_;
}

NtResult<OpenedFile> FakeKernel::create_file(const CreateFileRequest &request)
{
    std::lock_guard guard(lock_);
    // Recorded before the path is resolved, so it also shows the path of an open that failed.
    last_create_path_ = request.path;
    auto resolved = resolve(request.path, 0);
    if (!resolved)
        return platform::fail(resolved.error());
    auto open = std::make_shared<Open>();
    open->target = resolved.value();
    open->access = expand_generic(request.desired_access);
    open->share = request.share_access;
    ULONG information = FILE_OPENED;
    // Volumes and devices skip this block: they get a handle with no Linux file opened for it, and
    // no sharing check.
    if (open->target.kind == Target::Kind::file) {
        const std::string &path = open->target.linux_path;
        if (!open->target.parent_exists)
            return platform::fail(STATUS_OBJECT_PATH_NOT_FOUND);
        struct stat st{};
        bool exists = ::stat(path.c_str(), &st) == 0;
        bool is_dir = exists && S_ISDIR(st.st_mode);
        if (exists && request.disposition == FILE_CREATE)
            return platform::fail(STATUS_OBJECT_NAME_COLLISION);
        if (!exists && (request.disposition == FILE_OPEN || request.disposition == FILE_OVERWRITE))
            return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
        if (is_dir && (request.create_options & FILE_NON_DIRECTORY_FILE))
            return platform::fail(STATUS_FILE_IS_A_DIRECTORY);
        if (exists && !is_dir && (request.create_options & FILE_DIRECTORY_FILE))
            return platform::fail(STATUS_NOT_A_DIRECTORY);
        // Must come before the mkdir and the open with O_TRUNC below, or a refused request would
        // already have changed the folder or emptied the file.
        if (!shares_with(path, open->access, open->share))
            return platform::fail(STATUS_SHARING_VIOLATION);
        if (!exists && (request.create_options & FILE_DIRECTORY_FILE)) {
            if (::mkdir(path.c_str(), 0755) != 0)
                return platform::fail(status_of_errno(errno));
            is_dir = true;
            information = FILE_CREATED;
        }
        open->directory = is_dir;
        if (!is_dir) {
            // FILE_OPEN_IF is absent from the list, so it keeps the contents of an existing file.
            bool truncate = exists && (request.disposition == FILE_SUPERSEDE || request.disposition == FILE_OVERWRITE ||
                                       request.disposition == FILE_OVERWRITE_IF);
            int flags = O_RDWR | O_CLOEXEC | (exists ? 0 : O_CREAT) | (truncate ? O_TRUNC : 0);
            // The file is opened for both reading and writing whatever the request asked for, with
            // read-only as the fallback. The rights the caller was granted are enforced later, in
            // transfer_target.
            open->fd = ::open(path.c_str(), flags, 0644);
            if (open->fd < 0)
                open->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (open->fd < 0)
                return platform::fail(status_of_errno(errno));
            information = !exists ? FILE_CREATED : truncate ? FILE_OVERWRITTEN : FILE_OPENED;
        }
    }
    // A handle number is taken only once nothing can fail any more, so failed requests leave no
    // entry behind.
    KernelHandle handle = next_handle_++;
    opens_.emplace(handle, std::move(open));
    return OpenedFile{handle, information};
}

NtResult<std::shared_ptr<FakeKernel::Open>> FakeKernel::find(KernelHandle handle) const
{
    auto it = opens_.find(handle);
    if (it == opens_.end())
        return platform::fail(STATUS_INVALID_HANDLE);
    return it->second;
}

// Holds the lock for the lookup only. The shared pointer keeps the Open alive if another thread
// closes the handle during the transfer.
NtResult<std::shared_ptr<FakeKernel::Open>> FakeKernel::transfer_target(KernelHandle handle, ACCESS_MASK rights) const
{
    std::shared_ptr<Open> open;
    {
        std::lock_guard guard(lock_);
        auto found = find(handle);
        if (!found)
            return found;
        open = found.value();
    }
    if (open->fd < 0)
        return platform::fail(STATUS_INVALID_DEVICE_REQUEST);
    // One of the given rights is enough, so a handle with only FILE_APPEND_DATA may write.
    if (!(open->access & rights))
        return platform::fail(STATUS_ACCESS_DENIED);
    return open;
}

NTSTATUS FakeKernel::close(KernelHandle handle)
{
    std::shared_ptr<Open> open;
    {
        std::lock_guard guard(lock_);
        auto it = opens_.find(handle);
        if (it == opens_.end())
            return STATUS_INVALID_HANDLE;
        open = std::move(it->second);
        // The entry goes while the lock is held, so a second close of the same handle gets
        // STATUS_INVALID_HANDLE and cannot delete the file twice.
        opens_.erase(it);
        if (open->delete_on_close)
            kept_attributes_.erase(open->target.linux_path);
    }
    if (open->delete_on_close) {
        // A failed removal does not fail the close, since the handle is gone by then.
        std::error_code ignored;
        fs::remove(open->target.linux_path, ignored);
    }
    return STATUS_SUCCESS;
}

NtResult<ULONG> FakeKernel::read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into)
{
    auto found = transfer_target(handle, FILE_READ_DATA);
    if (!found)
        return platform::fail(found.error());
    const std::shared_ptr<Open> &open = found.value();
    size_t done = 0;
    // Repeats until the buffer is full or the file ends. Reading 8 bytes at offset 6 of a 10-byte
    // file gets 4, then 0, and returns 4. At offset 10 nothing is read, which is
    // STATUS_END_OF_FILE, while an empty buffer succeeds with 0.
    while (done < into.size()) {
        ssize_t got = ::pread(open->fd, into.data() + done, into.size() - done, offset + static_cast<LONGLONG>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return platform::fail(STATUS_UNEXPECTED_IO_ERROR);
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done == 0 && !into.empty())
        return platform::fail(STATUS_END_OF_FILE);
    return static_cast<ULONG>(done);
}

NtResult<ULONG> FakeKernel::write(KernelHandle handle, LONGLONG offset, std::span<const std::byte> from)
{
    auto found = transfer_target(handle, FILE_WRITE_DATA | FILE_APPEND_DATA);
    if (!found)
        return platform::fail(found.error());
    const std::shared_ptr<Open> &open = found.value();
    // Written in one call, so the count returned can be less than what was asked for.
    ssize_t put = ::pwrite(open->fd, from.data(), from.size(), offset);
    if (put < 0)
        return platform::fail(status_of_errno(errno));
    return static_cast<ULONG>(put);
}

NTSTATUS FakeKernel::flush(KernelHandle handle)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return open.error();
    // A handle without a Linux file behind it has nothing to flush and succeeds.
    if (open.value()->fd >= 0)
        ::fsync(open.value()->fd);
    return STATUS_SUCCESS;
}

ControlResult FakeKernel::device_control(KernelHandle handle, ULONG code, std::span<const std::byte> input,
                                         ULONG output_length)
{
    ControlHandler handler;
    {
        std::lock_guard guard(lock_);
        auto open = find(handle);
        if (!open)
            return {open.error(), {}};
        if (open.value()->target.kind != Target::Kind::device)
            return {STATUS_INVALID_DEVICE_REQUEST, {}};
        // The handler is copied so that it can run after the lock is released, and a slow one does
        // not hold up other calls.
        handler = devices_.at(open.value()->target.device);
    }
    return handler(code, input, output_length);
}

namespace {

// A volume record's fixed part followed by its UTF-16 text, as a file system answers it.
template <typename Record>
ControlResult record_with_text(const Record &record, std::size_t text_offset, const std::u16string &text)
{
    // The text starts at its field's offset and not at the record's size, which may include the
    // first character and padding. No terminating NUL is added; readers go by the length in the
    // record.
    std::vector<std::byte> bytes(text_offset + text.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), &record, text_offset);
    std::memcpy(bytes.data() + text_offset, text.data(), text.size() * sizeof(char16_t));
    return {STATUS_SUCCESS, std::move(bytes)};
}

} // namespace

// A folder drive answers its configured label and the name and limits of a host folder's
// file system; other volume classes it has no file system to answer.
ControlResult FakeKernel::query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS type, ULONG)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return {open.error(), {}};
    // The volume, or its root directory as GetVolumeInformation opens it.
    auto drive = std::find_if(config_.drives.begin(), config_.drives.end(), [&](const DriveConfig &d) {
        // The match is on the drive's folder itself, so a handle to a file or folder inside the
        // drive is refused below.
        return (layout_.root / d.folder).string() == open.value()->target.linux_path;
    });
    if (open.value()->target.kind == Target::Kind::device || drive == config_.drives.end())
        return {STATUS_INVALID_DEVICE_REQUEST, {}};
    if (type == FileFsVolumeInformation) {
        std::u16string label = utf16_of(drive->label);
        FILE_FS_VOLUME_INFORMATION record{};
        // Lengths in these records count bytes and not characters: a label of four UTF-16 units
        // gives 8.
        record.VolumeLabelLength = static_cast<ULONG>(label.size() * sizeof(char16_t));
        return record_with_text(record, offsetof(FILE_FS_VOLUME_INFORMATION, VolumeLabel), label);
    }
    if (type == FileFsAttributeInformation) {
        constexpr LONG longest_name = 255;
        FILE_FS_ATTRIBUTE_INFORMATION record{};
        record.FileSystemAttributes = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
        record.MaximumComponentNameLength = longest_name;
        // Has to agree with the four characters of the name passed below.
        record.FileSystemNameLength = 4 * sizeof(char16_t);
        return record_with_text(record, offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName), u"NTFS");
    }
    return {STATUS_INVALID_DEVICE_REQUEST, {}};
}

NTSTATUS FakeKernel::set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS, std::span<const std::byte>)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    // An unknown handle is reported as such before the request itself is refused, so callers can
    // tell the two apart.
    if (!open)
        return open.error();
    return STATUS_INVALID_DEVICE_REQUEST;
}

ControlResult FakeKernel::file_system_control(KernelHandle handle, ULONG, std::span<const std::byte>, ULONG)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return {open.error(), {}};
    // Folder drives have no file system of their own to lock or dismount.
    return {STATUS_INVALID_DEVICE_REQUEST, {}};
}

} // namespace host::testing
