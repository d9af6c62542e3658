// PathCompactPathExA: a path shortened to fit a width by putting "..." in place of the middle,
// keeping the file name whole while it fits and the path's start as far as room is left.
#include <shlwapi.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr std::string_view ellipsis = "...";

std::string compact_path(std::string_view path, size_t room)
{
    if (path.size() <= room)
        return std::string(path);
    size_t separator = path.find_last_of('\\');
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator);
    if (separator != std::string_view::npos && name.size() + ellipsis.size() <= room)
        return std::string(path.substr(0, room - ellipsis.size() - name.size())) + std::string(ellipsis) +
               std::string(name);
    if (separator != std::string_view::npos)
        name.remove_prefix(1);
    if (room <= ellipsis.size())
        return std::string(ellipsis.substr(0, room));
    return std::string(name.substr(0, room - ellipsis.size())) + std::string(ellipsis);
}

} // namespace

BOOL WINAPI PathCompactPathExA(LPSTR pszOut, LPCSTR pszSrc, UINT cchMax, DWORD dwFlags)
{
    if (pszOut == nullptr || pszSrc == nullptr || cchMax == 0)
        return FALSE;
    std::string shortened = compact_path(pszSrc, cchMax - 1);
    std::memcpy(pszOut, shortened.c_str(), shortened.size() + 1);
    return TRUE;
}
