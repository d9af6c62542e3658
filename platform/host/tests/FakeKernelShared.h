// What the kernel double's sources share: NT names compared without case and matched against
// wildcards, disks named by their whole-disk device, Linux errors and times as NT gives them,
// and the records of its opens and loaded drivers.
#pragma once

#include "host/common/Utf16.h"
#include "FakeKernel.h"
#include "host/kernel/KernelServices.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>

namespace host::testing {

inline std::u16string upper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t &c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

// The whole disk: partitions are the disk class driver's business, not this double's.
inline std::u16string disk_device_name(const AttachedDisk &disk)
{
    std::u16string number = utf16_of(std::to_string(disk.number));
    return disk.floppy ? u"\\Device\\Floppy" + number : u"\\Device\\Harddisk" + number + u"\\Partition0";
}

constexpr LONGLONG ticks_per_second = 10'000'000;
constexpr LONGLONG unix_epoch_seconds = 11'644'473'600;

inline NTSTATUS status_of_errno(int error)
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

inline NtResult<struct stat> file_status(const std::string &linux_path)
{
    struct stat st{};
    if (::stat(linux_path.c_str(), &st) != 0)
        return platform::fail(status_of_errno(errno));
    return st;
}

inline LONGLONG ticks_of(const timespec &t)
{
    return (t.tv_sec + unix_epoch_seconds) * ticks_per_second + t.tv_nsec / 100;
}

// Windows wildcards: * any run, ? one character; names compare without case.
inline bool matches(std::u16string_view name, std::u16string_view pattern)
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

} // namespace host::testing
