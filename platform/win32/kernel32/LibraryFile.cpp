/*
 * Finds a library by name and returns its path with its whole content as bytes. read_library_file
 * completes the name, lists the places to look and takes the first file that read_whole_file can
 * read in full; nothing is loaded for execution.
 */
#include "win32/kernel32/LibraryFile.h"
#include "win32/ProcessEnvironment.h"

#include <windows.h>

#include <vector>

namespace win32 {
namespace {

constexpr std::string_view library_extension = ".dll";
constexpr std::string_view system_directory = "C:\\WINDOWS\\system32";
// A library larger than this is no resource library of ours.
constexpr LONGLONG max_library_size = 64 * 1024 * 1024;

bool has_folder(std::string_view name)
{
    // The colon counts too, so "D:lang" is taken as a path and not searched for.
    return name.find_first_of("\\/:") != std::string_view::npos;
}

std::string with_extension(std::string_view name)
{
    // Only the last name is checked for a dot: "C:\v1.2\lang" still gets ".dll". Without a
    // separator, npos + 1 wraps to 0 and the whole name is taken.
    std::string_view file = name.substr(name.find_last_of("\\/:") + 1);
    std::string full{name};
    if (file.find('.') == std::string_view::npos)
        full += library_extension;
    return full;
}

std::string folder_of(const std::string &path)
{
    std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

std::optional<std::string> read_whole_file(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    // Checked before the allocation; the limit also keeps the size within ReadFile's DWORD.
    if (GetFileSizeEx(file, &size) && size.QuadPart <= max_library_size) {
        std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        // A short read counts as a failure, so no partly filled content is returned.
        if (ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr) &&
            read == content.size())
            bytes = std::move(content);
    }
    CloseHandle(file);
    return bytes;
}

} // namespace

std::optional<LibraryFile> read_library_file(std::string_view name)
{
    std::string file = with_extension(name);
    std::vector<std::string> candidates;
    if (has_folder(file)) {
        candidates.push_back(file);
    } else {
        // The order decides which of several files with this name wins: the program's folder, the
        // system folder, then the current directory.
        for (const std::string &folder :
             {folder_of(module_path()), std::string{system_directory}, current_directory()})
            candidates.push_back(folder + "\\" + file);
    }
    // A candidate that is missing, too large or unreadable is passed over for the next.
    for (const std::string &path : candidates)
        if (std::optional<std::string> bytes = read_whole_file(path))
            return LibraryFile{path, std::move(*bytes)};
    return std::nullopt;
}

} // namespace win32
