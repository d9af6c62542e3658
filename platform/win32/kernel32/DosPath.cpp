#include "win32/kernel32/DosPath.h"

#include "host/common/Utf16.h"

#include <winerror.h>

#include <vector>

namespace win32 {
namespace {

constexpr std::string_view dos_devices_prefix = "\\??\\";
constexpr size_t max_nt_path = 32767;

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool has_drive(std::string_view path)
{
    return path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':';
}

// Folds "." and ".." in the part of a path after its root; ".." never climbs above the root.
std::string fold(std::string_view root, std::string_view rest)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out(root);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '\\';
        out += parts[i];
    }
    // A path that named a folder with a trailing separator keeps it: "C:\dir\" is still "C:\dir\".
    if (!rest.empty() && is_separator(rest.back()) && !parts.empty())
        out += '\\';
    return out;
}

} // namespace

Result<std::u16string> nt_path_of(std::string_view path, std::string_view current_directory)
{
    if (path.empty())
        return platform::fail<DWORD>(ERROR_PATH_NOT_FOUND);
    std::string full;
    if (path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) && (path[2] == '.' || path[2] == '?') &&
        is_separator(path[3])) {
        // A device or verbatim path: the rest is the name under \??, as given.
        full = std::string(dos_devices_prefix) + std::string(path.substr(4));
    } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        full = std::string(dos_devices_prefix) + "UNC\\" + fold("", path.substr(2));
    } else if (has_drive(path) && path.size() >= 3 && is_separator(path[2])) {
        full = std::string(dos_devices_prefix) + fold(std::string(path.substr(0, 2)) + "\\", path.substr(3));
    } else if (has_drive(path)) {
        // "D:f": relative to the current directory when it is on that drive, else to the drive's root.
        bool same_drive = has_drive(current_directory) && (current_directory[0] | 0x20) == (path[0] | 0x20);
        std::string base = same_drive ? std::string(current_directory) : std::string(path.substr(0, 2)) + "\\";
        return nt_path_of(base + "\\" + std::string(path.substr(2)), current_directory);
    } else if (is_separator(path[0])) {
        if (!has_drive(current_directory))
            return platform::fail<DWORD>(ERROR_PATH_NOT_FOUND);
        return nt_path_of(std::string(current_directory.substr(0, 2)) + std::string(path), current_directory);
    } else {
        if (!has_drive(current_directory))
            return platform::fail<DWORD>(ERROR_PATH_NOT_FOUND);
        return nt_path_of(std::string(current_directory) + "\\" + std::string(path), current_directory);
    }
    std::u16string nt = host::utf16_of(full);
    if (nt.size() > max_nt_path)
        return platform::fail<DWORD>(ERROR_FILENAME_EXCED_RANGE);
    return nt;
}

void split_search_path(std::string_view path, std::string &folder, std::string &pattern)
{
    size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos) {
        size_t colon = has_drive(path) ? 2 : 0;
        folder = std::string(path.substr(0, colon));
        pattern = std::string(path.substr(colon));
        return;
    }
    folder = std::string(path.substr(0, last == 2 && has_drive(path) ? 3 : last));
    if (folder.empty())
        folder.assign(1, '\\');
    pattern = std::string(path.substr(last + 1));
}

} // namespace win32
