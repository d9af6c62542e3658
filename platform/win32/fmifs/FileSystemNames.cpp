/*
 * Reads the exports' UTF-16 arguments into a drive letter or a file-system kind, answering nullopt
 * for whatever does not fit. text_of comes first and makes a null pointer an empty view, which
 * both parsers refuse, so callers need no null check.
 */
#include "win32/fmifs/FileSystemNames.h"

#include <array>

namespace win32::fmifs {
namespace {

struct FileSystemName {
    std::u16string_view name;
    FileSystemKind kind;
};
constexpr std::array<FileSystemName, 3> file_system_names{{
    {u"FAT", FileSystemKind::fat},
    {u"FAT32", FileSystemKind::fat32},
    {u"NTFS", FileSystemKind::ntfs},
}};

char16_t upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Folds `text` alone, so `upper_case` must already be in capitals, as the table's names are.
bool same_without_case(std::u16string_view text, std::u16string_view upper_case)
{
    if (text.size() != upper_case.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upper_case[i])
            return false;
    return true;
}

} // namespace

std::u16string_view text_of(const WCHAR *text)
{
    return text ? std::u16string_view(text) : std::u16string_view{};
}

std::optional<char> drive_letter_of(std::u16string_view root, bool backslash)
{
    std::size_t length = backslash ? 3 : 2;
    // The length is tested first, so the indexing stays inside the view: "c:\" passes with
    // `backslash`, "c:" without.
    if (root.size() != length || root[1] != u':' || (backslash && root[2] != u'\\'))
        return std::nullopt;
    char16_t letter = upper(root[0]);
    if (letter < u'A' || letter > u'Z')
        return std::nullopt;
    return static_cast<char>(letter);
}

std::optional<FileSystemKind> file_system_named(std::u16string_view name)
{
    for (const FileSystemName &entry : file_system_names)
        if (same_without_case(name, entry.name))
            return entry.kind;
    return std::nullopt;
}

} // namespace win32::fmifs
