#include "win32/shell32/ItemIdLists.h"

#include <cstring>
#include <limits>

namespace win32::shell {
namespace {

constexpr std::size_t id_size_field = sizeof(USHORT);

USHORT size_field_at(const BYTE *bytes)
{
    USHORT size = 0;
    std::memcpy(&size, bytes, sizeof(size));
    return size;
}

} // namespace

IdListBytes id_list_of_bytes(std::string_view data)
{
    std::size_t id_size = id_size_field + data.size();
    if (id_size > std::numeric_limits<USHORT>::max())
        return {};
    IdListBytes list(id_size + id_size_field, 0);
    auto size = static_cast<USHORT>(id_size);
    std::memcpy(list.data(), &size, sizeof(size));
    std::memcpy(list.data() + id_size_field, data.data(), data.size());
    return list;
}

IdListBytes id_list_of_path(std::string_view path)
{
    std::string text(path);
    return id_list_of_bytes({text.c_str(), text.size() + 1});
}

std::optional<std::string> path_of_id_list(LPCITEMIDLIST list)
{
    if (list == nullptr)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const BYTE *>(list);
    USHORT size = size_field_at(bytes);
    if (size <= id_size_field + 1 || size_field_at(bytes + size) != 0)
        return std::nullopt;
    const char *text = reinterpret_cast<const char *>(bytes + id_size_field);
    std::size_t length = size - id_size_field - 1;
    if (text[length] != '\0' || std::memchr(text, '\0', length) != nullptr)
        return std::nullopt;
    return std::string(text, length);
}

} // namespace win32::shell

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath)
{
    if (pszPath == nullptr)
        return FALSE;
    auto path = win32::shell::path_of_id_list(pidl);
    if (!path || path->size() >= MAX_PATH) {
        *pszPath = '\0';
        return FALSE;
    }
    std::memcpy(pszPath, path->c_str(), path->size() + 1);
    return TRUE;
}
