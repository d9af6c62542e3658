/*
 * Works out the full path below the volume that a rename record asks for.
 */
#include "nt/fs/common/FileChanges.h"

#include <cstring>

namespace nt::fs::common {

Result<std::u16string> rename_target(const FILE_RENAME_INFORMATION &info, ULONG length, std::u16string_view open_path)
{
    if (length < offsetof(FILE_RENAME_INFORMATION, FileName) + info.FileNameLength || info.FileNameLength == 0 ||
        info.FileNameLength % sizeof(WCHAR))
        return fail(STATUS_INVALID_PARAMETER);
    std::u16string name(info.FileNameLength / sizeof(WCHAR), u'\0');
    std::memcpy(name.data(), info.FileName, info.FileNameLength);
    if (name.front() == u'\\')
        return name;
    // The last component is replaced: \docs\a.txt renamed to b.txt gives \docs\b.txt, and an open
    // path without a backslash gives \b.txt.
    std::size_t split = open_path.rfind(u'\\');
    return std::u16string(open_path.substr(0, split == std::u16string_view::npos ? 0 : split)) + u"\\" + name;
}

} // namespace nt::fs::common
