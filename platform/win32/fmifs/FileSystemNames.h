// The names fmifs.dll's exports are called with: a drive root and a file system's name.
#pragma once

#include "win32/fmifs/FormatRequest.h"

#include <windef.h>

#include <optional>
#include <string_view>

namespace win32::fmifs {

std::u16string_view text_of(const WCHAR *text);
// The upper-case letter of "X:\" (FormatEx) or, with `backslash` false, of "X:" (Chkdsk).
std::optional<char> drive_letter_of(std::u16string_view root, bool backslash);
// "FAT", "FAT32" or "NTFS" in any case.
std::optional<FileSystemKind> file_system_named(std::u16string_view name);

} // namespace win32::fmifs
