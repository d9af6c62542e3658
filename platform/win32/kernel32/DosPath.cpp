#include "win32/kernel32/DosPath.h"

#include "host/common/Utf16.h"

#include <winerror.h>

#include <algorithm>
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

// The part of a name a device is known by: up to its first dot or colon, without the spaces
// before that, in capitals ("Com1 .log" is "COM1").
std::string device_base(std::string_view name)
{
    name = name.substr(0, std::min(name.find_first_of(".:"), name.size()));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    std::string base;
    for (char c : name)
        base += static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    return base;
}

// A name is a device of every folder when its base is one of these.
bool is_dos_device_name(std::string_view name)
{
    std::string base = device_base(name);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// The last component of a path that does not end in a separator, after a drive's colon.
std::string_view last_component(std::string_view path)
{
    size_t last = path.find_last_of("\\/");
    if (last != std::string_view::npos)
        return path.substr(last + 1);
    return has_drive(path) ? path.substr(2) : path;
}

std::string_view without_trailing_dots(std::string_view name)
{
    return name.substr(0, name.find_last_not_of(". ") + 1);
}

// Folds "." and ".." in the part of a path after its root; ".." never climbs above the root. The
// last component loses its trailing dots and spaces, which Windows never keeps at a name's end:
// "C:\trail." is "C:\trail".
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
    bool named_folder = !rest.empty() && is_separator(rest.back());
    if (!named_folder && !parts.empty()) {
        std::string_view &last = parts.back();
        last = without_trailing_dots(last);
        if (last.empty())
            parts.pop_back();
    }
    std::string out(root);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '\\';
        out += parts[i];
    }
    // A path that named a folder with a trailing separator keeps it: "C:\dir\" is still "C:\dir\".
    if (named_folder && !parts.empty())
        out += '\\';
    return out;
}

bool is_device_form(std::string_view path)
{
    return path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) && (path[2] == '.' || path[2] == '?') &&
           is_separator(path[3]);
}

bool is_unc(std::string_view path)
{
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

} // namespace

bool names_dos_device(std::string_view path)
{
    return !is_unc(path) && is_dos_device_name(last_component(path));
}

bool names_console(std::string_view path)
{
    std::string whole = device_base(path);
    if (path.size() == whole.size() && (whole == "CONIN$" || whole == "CONOUT$"))
        return true;
    return names_dos_device(path) && device_base(last_component(path)) == "CON";
}

Result<std::string> full_path_of(std::string_view path, std::string_view current_directory)
{
    if (path.empty())
        return platform::fail<DWORD>(ERROR_PATH_NOT_FOUND);
    if (is_device_form(path))
        return std::string(path);
    if (is_unc(path))
        return "\\\\" + fold("", path.substr(2));
    if (names_dos_device(path)) {
        std::string_view name = last_component(path);
        return "\\\\.\\" + std::string(name.substr(0, name.find_first_of(".: ")));
    }
    if (has_drive(path) && path.size() >= 3 && is_separator(path[2]))
        return fold(std::string(path.substr(0, 2)) + "\\", path.substr(3));
    if (has_drive(path)) {
        // "D:f": relative to the current directory when it is on that drive, else to the drive's root.
        bool same_drive = has_drive(current_directory) && (current_directory[0] | 0x20) == (path[0] | 0x20);
        std::string base = same_drive ? std::string(current_directory) : std::string(path.substr(0, 2)) + "\\";
        return full_path_of(base + "\\" + std::string(path.substr(2)), current_directory);
    }
    if (!has_drive(current_directory))
        return platform::fail<DWORD>(ERROR_PATH_NOT_FOUND);
    if (is_separator(path[0]))
        return full_path_of(std::string(current_directory.substr(0, 2)) + std::string(path), current_directory);
    return full_path_of(std::string(current_directory) + "\\" + std::string(path), current_directory);
}

Result<std::u16string> nt_path_of(std::string_view path, std::string_view current_directory)
{
    auto full = full_path_of(path, current_directory);
    if (!full)
        return platform::fail<DWORD>(full.error());
    std::string_view win32 = full.value();
    // A device or verbatim path names what follows under \??, as given; a share is under \??\UNC.
    std::string nt = is_device_form(win32) ? std::string(dos_devices_prefix) + std::string(win32.substr(4))
                     : is_unc(win32)       ? std::string(dos_devices_prefix) + "UNC\\" + std::string(win32.substr(2))
                                           : std::string(dos_devices_prefix) + std::string(win32);
    std::u16string wide = host::utf16_of(nt);
    if (wide.size() > max_nt_path)
        return platform::fail<DWORD>(ERROR_FILENAME_EXCED_RANGE);
    return wide;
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
    // A plain name is the path's last name, and loses its trailing dots and spaces as that does;
    // a pattern keeps them, as its dots mean something to the match, and so does a verbatim path.
    if (pattern.find_first_of("*?") == std::string::npos && !is_device_form(path))
        pattern = std::string(without_trailing_dots(pattern));
}

} // namespace win32
