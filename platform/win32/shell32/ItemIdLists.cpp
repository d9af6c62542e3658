/*
 * Turns namespace items into id lists and back. Writing goes from an item to its text and then to
 * one id with a terminator; reading takes the last id, checks its shape and sorts its text into
 * drives folder or drive path. Lists are built as byte vectors, and `task_copy_of` moves them into
 * memory a caller can own. An empty vector stands for failure, unlike the desktop's list, which is
 * two zero bytes.
 */
#include "win32/shell32/ItemIdLists.h"

#include <objbase.h>

#include <cctype>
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
    // The size field counts itself, so one id holds at most 65533 bytes of data.
    if (id_size > std::numeric_limits<USHORT>::max())
        return {};
    // Three bytes of data make an id of 5 and a list of 7, whose last two zero bytes are the
    // terminator.
    IdListBytes list(id_size + id_size_field, 0);
    auto size = static_cast<USHORT>(id_size);
    std::memcpy(list.data(), &size, sizeof(size));
    std::memcpy(list.data() + id_size_field, data.data(), data.size());
    return list;
}

IdListBytes id_list_of_path(std::string_view path)
{
    std::string text(path);
    // The extra byte takes in the string's terminating zero, which `path_of_id_list` requires.
    return id_list_of_bytes({text.c_str(), text.size() + 1});
}

std::optional<std::string> path_of_id_list(LPCITEMIDLIST list)
{
    if (list == nullptr)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const BYTE *>(list);
    USHORT size = size_field_at(bytes);
    // The id needs room for at least one character and its zero, and the terminator must follow at
    // once, so only a list of exactly one id passes.
    if (size <= id_size_field + 1 || size_field_at(bytes + size) != 0)
        return std::nullopt;
    const char *text = reinterpret_cast<const char *>(bytes + id_size_field);
    std::size_t length = size - id_size_field - 1;
    // The only zero must be the last byte; text with a zero inside it is refused rather than cut
    // short.
    if (text[length] != '\0' || std::memchr(text, '\0', length) != nullptr)
        return std::nullopt;
    return std::string(text, length);
}

const std::string_view drives_parsing_name = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

IdListBytes drives_id_list()
{
    return id_list_of_path(drives_parsing_name);
}

std::size_t id_list_size(LPCITEMIDLIST list)
{
    const auto *bytes = reinterpret_cast<const BYTE *>(list);
    std::size_t offset = 0;
    // Trusts the size fields: the list must end with a zero id, as no length bounds the walk.
    while (USHORT size = size_field_at(bytes + offset))
        offset += size;
    return offset + id_size_field;
}

std::optional<NamespaceItem> item_of_id_list(LPCITEMIDLIST list)
{
    if (list == nullptr)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const BYTE *>(list);
    if (size_field_at(bytes) == 0)
        return NamespaceItem{};
    // Narrowing to the last id lets a list of several ids pass the one-id check in
    // `path_of_id_list`.
    auto last = reinterpret_cast<LPCITEMIDLIST>(ILFindLastID(list));
    auto text = path_of_id_list(last);
    if (!text)
        return std::nullopt;
    if (*text == drives_parsing_name)
        return NamespaceItem{NamespaceItem::Kind::drives, {}};
    bool drive_path = text->size() >= 3 && std::isalpha(static_cast<unsigned char>((*text)[0])) && (*text)[1] == ':' &&
                      (*text)[2] == '\\';
    if (!drive_path)
        return std::nullopt;
    return NamespaceItem{NamespaceItem::Kind::file_system, *text};
}

IdListBytes id_list_of_item(const NamespaceItem &item)
{
    switch (item.kind) {
    case NamespaceItem::Kind::desktop:
        return IdListBytes(id_size_field, 0);
    case NamespaceItem::Kind::drives:
        return drives_id_list();
    case NamespaceItem::Kind::file_system:
        break;
    }
    return id_list_of_path(item.path);
}

LPITEMIDLIST task_copy_of(const IdListBytes &list)
{
    // An empty vector, such as one from a text too long for an id, becomes null.
    if (list.empty())
        return nullptr;
    void *copy = CoTaskMemAlloc(list.size());
    if (copy != nullptr)
        std::memcpy(copy, list.data(), list.size());
    return static_cast<LPITEMIDLIST>(copy);
}

} // namespace win32::shell

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath)
{
    if (pszPath == nullptr)
        return FALSE;
    using win32::shell::NamespaceItem;
    // The desktop is the user's desktop folder; the drives folder is no folder of the file system.
    auto item = win32::shell::item_of_id_list(pidl);
    if (item && item->kind == NamespaceItem::Kind::desktop)
        return SHGetSpecialFolderPathA(nullptr, pszPath, CSIDL_DESKTOPDIRECTORY, FALSE);
    // The path must fit MAX_PATH with its zero, so 259 bytes is the longest; a refused list leaves
    // an empty string.
    if (!item || item->kind != NamespaceItem::Kind::file_system || item->path.size() >= MAX_PATH) {
        *pszPath = '\0';
        return FALSE;
    }
    std::memcpy(pszPath, item->path.c_str(), item->path.size() + 1);
    return TRUE;
}
