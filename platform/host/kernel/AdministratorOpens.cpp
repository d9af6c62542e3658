#include "host/kernel/AdministratorOpens.h"

#include <devioctl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace host::kernel {
namespace {

constexpr std::u16string_view dos_prefixes[] = {u"\\??\\", u"\\DosDevices\\", u"\\GLOBAL??\\"};
constexpr std::u16string_view device_directory = u"\\Device\\";
// The disk class keeps a disk's partitions in a directory of their own, \Device\HarddiskN\PartitionM.
constexpr std::u16string_view disk_directory = u"Harddisk";
constexpr std::u16string_view system_drive = u"\\??\\C:";
constexpr std::u16string_view system_folder = u"WINDOWS";
// A DOS name may name another; a chain longer than this is a loop, and is left to the kernel.
constexpr int max_name_depth = 8;

// An open that asks a device no more than what it is, which any user may make.
constexpr ACCESS_MASK query_rights = FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
// What changes a file or folder, or who may use it.
constexpr ACCESS_MASK change_rights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                      DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL |
                                      MAXIMUM_ALLOWED;
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

char16_t upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool same_name(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return upper(x) == upper(y);
           });
}

bool starts_with(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && same_name(text.substr(0, prefix.size()), prefix);
}

std::u16string_view dos_prefix_of(std::u16string_view path)
{
    for (std::u16string_view prefix : dos_prefixes)
        if (starts_with(path, prefix))
            return prefix;
    return {};
}

// The path with its DOS name replaced by what the name stands for, until it starts elsewhere.
std::u16string resolved(KernelServices &kernel, std::u16string_view path)
{
    std::u16string text(path);
    for (int depth = 0; depth < max_name_depth; ++depth) {
        std::u16string_view prefix = dos_prefix_of(text);
        if (prefix.empty())
            break;
        std::size_t end = std::min(text.find(u'\\', prefix.size()), text.size());
        auto targets = kernel.query_dos_device(std::u16string_view(text).substr(prefix.size(), end - prefix.size()));
        if (!targets || targets.value().empty())
            break;
        text = targets.value().front() + text.substr(end);
    }
    return text;
}

// \Device\HarddiskN, the disk class's directory of one disk's partitions.
bool is_disk_directory(std::u16string_view name)
{
    if (!starts_with(name, disk_directory) || name.size() == disk_directory.size())
        return false;
    std::u16string_view number = name.substr(disk_directory.size());
    return std::all_of(number.begin(), number.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Whether the path names a device itself rather than something on the volume it holds.
bool names_a_device(std::u16string_view path)
{
    if (!starts_with(path, device_directory))
        return false;
    std::u16string_view name = path.substr(device_directory.size());
    std::size_t separator = name.find(u'\\');
    if (separator == std::u16string_view::npos)
        return !name.empty();
    std::u16string_view member = name.substr(separator + 1);
    return is_disk_directory(name.substr(0, separator)) && !member.empty() &&
           member.find(u'\\') == std::u16string_view::npos;
}

// What the I/O manager says the path is opened on; the open asks for nothing else.
std::optional<DEVICE_TYPE> device_type_of(KernelServices &kernel, const std::u16string &path)
{
    auto opened = kernel.create_file({path, FILE_READ_ATTRIBUTES, 0, share_all, FILE_OPEN, 0});
    if (!opened)
        return std::nullopt;
    ControlResult answer =
        kernel.query_volume_information(opened.value().handle, FileFsDeviceInformation, sizeof(FILE_FS_DEVICE_INFORMATION));
    kernel.close(opened.value().handle);
    if (!NT_SUCCESS(answer.status) || answer.output.size() < sizeof(FILE_FS_DEVICE_INFORMATION))
        return std::nullopt;
    FILE_FS_DEVICE_INFORMATION device{};
    std::memcpy(&device, answer.output.data(), sizeof device);
    return device.DeviceType;
}

bool holds_volumes(DEVICE_TYPE type)
{
    return type == FILE_DEVICE_DISK || type == FILE_DEVICE_CD_ROM ||
           type == FILE_DEVICE_VIRTUAL_DISK;
}

bool opens_disk_or_volume(KernelServices &kernel, std::u16string_view path)
{
    std::u16string target = resolved(kernel, path);
    if (!names_a_device(target))
        return false;
    auto type = device_type_of(kernel, target);
    return type && holds_volumes(*type);
}

// The folders below a volume's root, "." and ".." taken as a file system takes them.
std::vector<std::u16string_view> folders_of(std::u16string_view below_root)
{
    std::vector<std::u16string_view> folders;
    for (std::size_t start = 0; start <= below_root.size();) {
        std::size_t end = std::min(below_root.find(u'\\', start), below_root.size());
        std::u16string_view part = below_root.substr(start, end - start);
        if (part == u"..") {
            if (!folders.empty())
                folders.pop_back();
        } else if (!part.empty() && part != u".") {
            folders.push_back(part);
        }
        start = end + 1;
    }
    return folders;
}

bool exists(KernelServices &kernel, std::u16string_view path)
{
    auto opened = kernel.create_file({std::u16string(path), FILE_READ_ATTRIBUTES, 0, share_all, FILE_OPEN, 0});
    if (opened)
        kernel.close(opened.value().handle);
    return opened.ok();
}

bool changes_what_it_opens(KernelServices &kernel, const CreateFileRequest &request)
{
    if ((request.desired_access & change_rights) || (request.create_options & FILE_DELETE_ON_CLOSE))
        return true;
    if (request.disposition == FILE_OPEN_IF)
        return !exists(kernel, request.path);
    return request.disposition != FILE_OPEN;
}

} // namespace

bool inside_system_folder(KernelServices &kernel, std::u16string_view target)
{
    std::u16string root = resolved(kernel, system_drive);
    std::u16string path = resolved(kernel, target);
    if (!starts_with(path, root) || path.size() == root.size() || path[root.size()] != u'\\')
        return false;
    auto folders = folders_of(std::u16string_view(path).substr(root.size() + 1));
    return !folders.empty() && same_name(folders.front(), system_folder);
}

bool open_needs_administrator(KernelServices &kernel, const CreateFileRequest &request)
{
    if ((request.desired_access & ~query_rights) && opens_disk_or_volume(kernel, request.path))
        return true;
    return inside_system_folder(kernel, request.path) && changes_what_it_opens(kernel, request);
}

} // namespace host::kernel
