// GetShortPathNameA: each component of the path as the directory listing gives its short name.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// The short form of the last component of `prefix + name`, as the file system lists it: the
// alternate name, or the name itself when it is already a short one.
bool short_component(const std::string &prefix, const std::string &name, std::string &out)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((prefix + name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    out = found.cAlternateFileName[0] ? found.cAlternateFileName : found.cFileName;
    return true;
}

} // namespace

DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer)
{
    if (lpszLongPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path = lpszLongPath;
    if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string result = path.substr(0, 3);
    std::size_t at = 3;
    while (at < path.size()) {
        std::size_t end = path.find_first_of("\\/", at);
        std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!name.empty()) {
            std::string short_name;
            if (!short_component(result, name, short_name))
                return 0; // the search's error is the caller's
            result += short_name;
        }
        if (end == std::string::npos)
            break;
        result += '\\';
        at = end + 1;
    }
    auto needed = static_cast<DWORD>(result.size());
    if (lpszShortPath == nullptr || cchBuffer <= needed)
        return needed + 1;
    std::memcpy(lpszShortPath, result.c_str(), result.size() + 1);
    return needed;
}
