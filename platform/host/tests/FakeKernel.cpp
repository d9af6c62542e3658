#include "FakeKernel.h"

#include "host/common/Utf16.h"

#include <winternl.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace host::testing {
namespace {

namespace fs = std::filesystem;

constexpr int max_link_depth = 8;
constexpr ACCESS_MASK data_access = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE;
constexpr ACCESS_MASK all_file_rights = 0x1FF;
constexpr LONGLONG ticks_per_second = 10'000'000;
constexpr LONGLONG unix_epoch_seconds = 11'644'473'600;

std::u16string upper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t &c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

bool starts_with_folded(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}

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

NTSTATUS status_of_errno(int error)
{
    switch (error) {
    case ENOENT:
        return STATUS_OBJECT_NAME_NOT_FOUND;
    case ENOTDIR:
        return STATUS_OBJECT_PATH_NOT_FOUND;
    case EEXIST:
        return STATUS_OBJECT_NAME_COLLISION;
    case EACCES:
    case EPERM:
        return STATUS_ACCESS_DENIED;
    case EISDIR:
        return STATUS_FILE_IS_A_DIRECTORY;
    case ENOTEMPTY:
        return STATUS_DIRECTORY_NOT_EMPTY;
    case ENOSPC:
        return STATUS_DISK_FULL;
    default:
        return STATUS_UNSUCCESSFUL;
    }
}

LONGLONG ticks_of(const timespec &t)
{
    return (t.tv_sec + unix_epoch_seconds) * ticks_per_second + t.tv_nsec / 100;
}

// Windows wildcards: * any run, ? one character; names compare without case.
bool matches(std::u16string_view name, std::u16string_view pattern)
{
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == u'*')
        return matches(name, pattern.substr(1)) || (!name.empty() && matches(name.substr(1), pattern));
    if (name.empty())
        return false;
    bool same = pattern[0] == u'?' || upper(name.substr(0, 1)) == upper(pattern.substr(0, 1));
    return same && matches(name.substr(1), pattern.substr(1));
}

// The whole disk: partitions are the disk class driver's business, not this double's.
std::u16string disk_device_name(const AttachedDisk &disk)
{
    std::u16string number = utf16_of(std::to_string(disk.number));
    return disk.floppy ? u"\\Device\\Floppy" + number : u"\\Device\\Harddisk" + number + u"\\Partition0";
}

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
    if (fs::exists(folder / name, error))
        return folder / name;
    std::u16string wanted = upper(utf16_of(name));
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (upper(utf16_of(entry.path().filename().string())) == wanted)
            return entry.path();
    return folder / name;
}

} // namespace

// Where an NT path leads: a Linux file or folder, a drive's root as a volume, or a test device.
struct FakeKernel::Target {
    enum class Kind { file, volume, device } kind = Kind::file;
    std::string linux_path;
    std::u16string device;
    bool parent_exists = true;
};

struct FakeKernel::Open {
    Target target;
    int fd = -1;
    bool directory = false;
    ACCESS_MASK access = 0;
    ULONG share = 0;
    bool delete_on_close = false;
    std::vector<DirectoryEntry> listing;
    std::size_t listed = 0;
    bool scanned = false;
    ~Open()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct FakeKernel::Loaded {
    void *library = nullptr;
    ~Loaded()
    {
        if (library)
            dlclose(library);
    }
};

FakeKernel::FakeKernel(MachineLayout layout, MachineConfig config)
    : layout_(std::move(layout)), config_(std::move(config))
{
    // The disks machine.conf lists are plugged in when the machine boots.
    for (const DiskConfig &disk : config_.disks) {
        fs::path image = fs::path(disk.image).is_absolute() ? fs::path(disk.image) : layout_.root / disk.image;
        if (fs::is_regular_file(image))
            disks_.push_back({next_disk_++, fs::canonical(image).string(), disk.removable});
    }
}

FakeKernel::~FakeKernel() = default;

void FakeKernel::add_device(const std::u16string &nt_name, ControlHandler handler)
{
    std::lock_guard guard(lock_);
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
        if (auto link = links_.find(upper(name)); link != links_.end() && !link->second.empty())
            return resolve(link->second.back() + tail, depth + 1);
        if (name.size() == 2 && name[1] == u':') {
            auto drive = std::find_if(config_.drives.begin(), config_.drives.end(),
                                      [&](const DriveConfig &d) { return upper(name)[0] == d.letter; });
            if (drive == config_.drives.end())
                return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
            fs::path folder = layout_.root / drive->folder;
            if (tail.empty())
                return Target{Target::Kind::volume, folder.string(), {}, true};
            // ".." is folded by user mode before a path reaches the kernel; here it is no name at all.
            if ((tail + u"\\").find(u"\\..\\") != std::u16string::npos)
                return platform::fail(STATUS_OBJECT_NAME_INVALID);
            fs::path full = folder;
            for (const std::u16string &part : components(tail))
                full = entry_named(full, utf8_of(part));
            Target target{Target::Kind::file, full.string(), {}, true};
            target.parent_exists = fs::is_directory(full.parent_path());
            return target;
        }
        return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
    }
    for (const AttachedDisk &disk : disks_) {
        if (upper(path) == upper(disk_device_name(disk)))
            return Target{Target::Kind::file, disk.image_path, {}, true};
    }
    if (devices_.count(upper(path)))
        return Target{Target::Kind::device, {}, upper(path), true};
    return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
}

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
    last_create_path_ = request.path;
    auto resolved = resolve(request.path, 0);
    if (!resolved)
        return platform::fail(resolved.error());
    auto open = std::make_shared<Open>();
    open->target = resolved.value();
    open->access = expand_generic(request.desired_access);
    open->share = request.share_access;
    ULONG information = FILE_OPENED;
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
            bool truncate = exists && (request.disposition == FILE_SUPERSEDE || request.disposition == FILE_OVERWRITE ||
                                       request.disposition == FILE_OVERWRITE_IF);
            int flags = O_RDWR | O_CLOEXEC | (exists ? 0 : O_CREAT) | (truncate ? O_TRUNC : 0);
            open->fd = ::open(path.c_str(), flags, 0644);
            if (open->fd < 0)
                open->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (open->fd < 0)
                return platform::fail(status_of_errno(errno));
            information = !exists ? FILE_CREATED : truncate ? FILE_OVERWRITTEN : FILE_OPENED;
        }
    }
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

NTSTATUS FakeKernel::close(KernelHandle handle)
{
    std::shared_ptr<Open> open;
    {
        std::lock_guard guard(lock_);
        auto it = opens_.find(handle);
        if (it == opens_.end())
            return STATUS_INVALID_HANDLE;
        open = std::move(it->second);
        opens_.erase(it);
    }
    if (open->delete_on_close) {
        std::error_code ignored;
        fs::remove(open->target.linux_path, ignored);
    }
    return STATUS_SUCCESS;
}

NtResult<ULONG> FakeKernel::read(KernelHandle handle, LONGLONG offset, std::span<std::byte> into)
{
    std::shared_ptr<Open> open;
    {
        std::lock_guard guard(lock_);
        auto found = find(handle);
        if (!found)
            return platform::fail(found.error());
        open = found.value();
    }
    if (open->fd < 0)
        return platform::fail(STATUS_INVALID_DEVICE_REQUEST);
    if (!(open->access & FILE_READ_DATA))
        return platform::fail(STATUS_ACCESS_DENIED);
    size_t done = 0;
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
    std::shared_ptr<Open> open;
    {
        std::lock_guard guard(lock_);
        auto found = find(handle);
        if (!found)
            return platform::fail(found.error());
        open = found.value();
    }
    if (open->fd < 0)
        return platform::fail(STATUS_INVALID_DEVICE_REQUEST);
    if (!(open->access & (FILE_WRITE_DATA | FILE_APPEND_DATA)))
        return platform::fail(STATUS_ACCESS_DENIED);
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
        handler = devices_.at(open.value()->target.device);
    }
    return handler(code, input, output_length);
}

// Folder drives answer no volume classes: the fake has no file system below them.
ControlResult FakeKernel::query_volume_information(KernelHandle handle, FS_INFORMATION_CLASS, ULONG)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return {open.error(), {}};
    return {STATUS_INVALID_DEVICE_REQUEST, {}};
}

NTSTATUS FakeKernel::set_volume_information(KernelHandle handle, FS_INFORMATION_CLASS, std::span<const std::byte>)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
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

NtResult<BasicInformation> FakeKernel::query_basic_information(KernelHandle handle)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return platform::fail(open.error());
    struct stat st{};
    if (::stat(open.value()->target.linux_path.c_str(), &st) != 0)
        return platform::fail(status_of_errno(errno));
    ULONG attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return BasicInformation{ticks_of(st.st_ctim), ticks_of(st.st_atim), ticks_of(st.st_mtim), ticks_of(st.st_ctim),
                            attributes};
}

NTSTATUS FakeKernel::set_basic_information(KernelHandle handle, const BasicInformation &information)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return open.error();
    if (!(open.value()->access & FILE_WRITE_ATTRIBUTES))
        return STATUS_ACCESS_DENIED;
    // Read-only is the one attribute a Linux file can keep: it is its owner's write permission.
    if (information.file_attributes == 0)
        return STATUS_SUCCESS;
    const std::string &path = open.value()->target.linux_path;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return status_of_errno(errno);
    mode_t mode = (information.file_attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
    return ::chmod(path.c_str(), mode & 07777) == 0 ? STATUS_SUCCESS : status_of_errno(errno);
}

NtResult<StandardInformation> FakeKernel::query_standard_information(KernelHandle handle)
{
    std::lock_guard guard(lock_);
    auto open = find(handle);
    if (!open)
        return platform::fail(open.error());
    struct stat st{};
    if (::stat(open.value()->target.linux_path.c_str(), &st) != 0)
        return platform::fail(status_of_errno(errno));
    bool directory = S_ISDIR(st.st_mode);
    LONGLONG size = directory ? 0 : st.st_size;
    return StandardInformation{st.st_blocks * 512, size, static_cast<ULONG>(st.st_nlink),
                               open.value()->delete_on_close, directory};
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
    if (::stat(open.value()->target.linux_path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        return STATUS_CANNOT_DELETE;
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
    if (!replace_existing && fs::exists(target.value().linux_path))
        return STATUS_OBJECT_NAME_COLLISION;
    if (::rename(open.value()->target.linux_path.c_str(), target.value().linux_path.c_str()) != 0)
        return status_of_errno(errno);
    open.value()->target.linux_path = target.value().linux_path;
    return STATUS_SUCCESS;
}

NtResult<std::vector<DirectoryEntry>> FakeKernel::query_directory(KernelHandle handle, std::u16string_view pattern,
                                                                  bool restart_scan)
{
    std::lock_guard guard(lock_);
    auto found = find(handle);
    if (!found)
        return platform::fail(found.error());
    Open &open = *found.value();
    if (!open.directory)
        return platform::fail(STATUS_INVALID_PARAMETER);
    if (restart_scan || !open.scanned) {
        open.listing.clear();
        open.listed = 0;
        open.scanned = true;
        std::u16string wanted = pattern.empty() ? u"*" : std::u16string(pattern);
        std::vector<std::u16string> names{u".", u".."};
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(open.target.linux_path, error))
            names.push_back(utf16_of(entry.path().filename().string()));
        std::sort(names.begin() + 2, names.end());
        for (const auto &name : names) {
            if (!matches(name, wanted))
                continue;
            struct stat st{};
            std::string full = open.target.linux_path + "/" + utf8_of(name);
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
        if (open.listing.empty())
            return platform::fail(STATUS_NO_SUCH_FILE);
    }
    if (open.listed >= open.listing.size())
        return platform::fail(STATUS_NO_MORE_FILES);
    std::vector<DirectoryEntry> batch(open.listing.begin() + static_cast<std::ptrdiff_t>(open.listed),
                                      open.listing.end());
    open.listed = open.listing.size();
    return batch;
}

NTSTATUS FakeKernel::define_dos_device(std::u16string_view name, std::u16string_view target)
{
    std::lock_guard guard(lock_);
    links_[upper(name)].push_back(std::u16string(target));
    return STATUS_SUCCESS;
}

NTSTATUS FakeKernel::remove_dos_device(std::u16string_view name, const std::u16string *exact_target)
{
    std::lock_guard guard(lock_);
    auto it = links_.find(upper(name));
    if (it == links_.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    auto &targets = it->second;
    auto victim = exact_target ? std::find(targets.rbegin(), targets.rend(), *exact_target) : targets.rbegin();
    if (victim == targets.rend())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    targets.erase(std::next(victim).base());
    if (targets.empty())
        links_.erase(it);
    return STATUS_SUCCESS;
}

NtResult<std::vector<std::u16string>> FakeKernel::query_dos_device(std::u16string_view name)
{
    std::lock_guard guard(lock_);
    if (auto it = links_.find(upper(name)); it != links_.end())
        return std::vector<std::u16string>(it->second.rbegin(), it->second.rend());
    std::u16string folded = upper(name);
    if (folded.size() == 2 && folded[1] == u':')
        for (const DriveConfig &drive : config_.drives)
            if (drive.letter == folded[0])
                return std::vector<std::u16string>{u"\\Device\\HostFolder\\" + utf16_of(drive.folder)};
    return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
}

NtResult<std::vector<std::u16string>> FakeKernel::list_dos_devices()
{
    std::lock_guard guard(lock_);
    std::vector<std::u16string> names;
    for (const DriveConfig &drive : config_.drives)
        names.push_back(std::u16string{static_cast<char16_t>(drive.letter), u':'});
    for (const auto &[name, targets] : links_)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

std::vector<DriveLetter> FakeKernel::list_drives()
{
    std::lock_guard guard(lock_);
    std::vector<DriveLetter> drives;
    for (const DriveConfig &drive : config_.drives) {
        DriveType type = drive.type == "removable" ? DriveType::removable
                         : drive.type == "cdrom"   ? DriveType::cdrom
                         : drive.type == "remote"  ? DriveType::remote
                         : drive.type == "ramdisk" ? DriveType::ramdisk
                                                   : DriveType::fixed;
        drives.push_back({static_cast<char16_t>(drive.letter), type});
    }
    // A letter defined as a DOS device is a drive too; it is removable when its disk is.
    for (const auto &link : links_) {
        const std::u16string &name = link.first;
        const std::vector<std::u16string> &targets = link.second;
        if (name.size() != 2 || name[1] != u':' || name[0] < u'A' || name[0] > u'Z')
            continue;
        bool removable = std::any_of(disks_.begin(), disks_.end(), [&](const AttachedDisk &disk) {
            return upper(targets.back()) ==
                   upper(disk_device_name(disk)) &&
                   disk.removable;
        });
        drives.push_back({name[0], removable ? DriveType::removable : DriveType::fixed});
    }
    std::sort(drives.begin(), drives.end(), [](const DriveLetter &a, const DriveLetter &b) { return a.letter < b.letter; });
    return drives;
}

NTSTATUS FakeKernel::load_driver(std::u16string_view driver_name, std::u16string_view image_path)
{
    std::lock_guard guard(lock_);
    std::u16string key = upper(driver_name);
    if (drivers_.count(key))
        return STATUS_IMAGE_ALREADY_LOADED;
    auto target = resolve(std::u16string(image_path), 0);
    if (!target)
        return target.error();
    if (target.value().kind != Target::Kind::file || !fs::is_regular_file(target.value().linux_path))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    auto loaded = std::make_unique<Loaded>();
    loaded->library = dlopen(target.value().linux_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded->library)
        return STATUS_INVALID_IMAGE_FORMAT;
    if (!dlsym(loaded->library, "DriverEntry"))
        return STATUS_PROCEDURE_NOT_FOUND;
    drivers_.emplace(key, std::move(loaded));
    return STATUS_SUCCESS;
}

NTSTATUS FakeKernel::unload_driver(std::u16string_view driver_name)
{
    std::lock_guard guard(lock_);
    return drivers_.erase(upper(driver_name)) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

NtResult<ULONG> FakeKernel::attach_disk(const std::string &image_path, const DiskOptions &options)
{
    std::lock_guard guard(lock_);
    if (!fs::is_regular_file(image_path))
        return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
    std::string canonical = fs::canonical(image_path).string();
    for (const AttachedDisk &disk : disks_)
        if (disk.image_path == canonical)
            return platform::fail(STATUS_OBJECT_NAME_COLLISION);
    // Floppies are numbered from 0 apart from hard disks, as the disk class numbers them.
    ULONG number = options.floppy ? next_floppy_++ : next_disk_++;
    disks_.push_back({number, canonical, options.removable || options.floppy, options.floppy});
    return number;
}

NTSTATUS FakeKernel::detach_disk(ULONG number, bool floppy)
{
    std::lock_guard guard(lock_);
    auto it = std::find_if(disks_.begin(), disks_.end(),
                           [&](const AttachedDisk &d) { return d.number == number && d.floppy == floppy; });
    if (it == disks_.end())
        return STATUS_NO_SUCH_DEVICE;
    disks_.erase(it);
    return STATUS_SUCCESS;
}

std::vector<AttachedDisk> FakeKernel::list_disks()
{
    std::lock_guard guard(lock_);
    return disks_;
}

class FakeKernel::Watch final : public DriveWatch {
public:
    Watch(FakeKernel &kernel, unsigned id, GuardedDriveListener guard) : kernel_(kernel), id_(id), guard_(std::move(guard)) {}
    ~Watch() override
    {
        guard_.close();
        std::lock_guard guard(kernel_.watchers_lock_);
        kernel_.watchers_.erase(id_);
    }

private:
    FakeKernel &kernel_;
    unsigned id_;
    GuardedDriveListener guard_;
};

NtResult<std::unique_ptr<DriveWatch>> FakeKernel::watch_drives(DriveChangeListener listener)
{
    GuardedDriveListener guard(std::move(listener));
    std::lock_guard lock(watchers_lock_);
    unsigned id = next_watcher_++;
    watchers_.emplace(id, guard.forwarder());
    return std::unique_ptr<DriveWatch>(std::make_unique<Watch>(*this, id, std::move(guard)));
}

void FakeKernel::announce_drive(const DriveChange &change)
{
    std::vector<DriveChangeListener> listeners;
    {
        std::lock_guard guard(watchers_lock_);
        for (const auto &[id, listener] : watchers_)
            listeners.push_back(listener);
    }
    for (const DriveChangeListener &listener : listeners)
        listener(change);
}

void FakeKernel::shutdown()
{
    std::lock_guard guard(lock_);
    drivers_.clear();
    shut_down_ = true;
}

} // namespace host::testing
