// Debian's file-system checkers run on the scratch image: fsck.fat for FAT and FAT32, ntfsfix
// for NTFS. A repair pass fixes what the tool can; a verify pass, writing nothing, says whether
// the image is clean.
#pragma once

#include "win32/fmifs/FormatRequest.h"

#include <string>

namespace win32::fmifs {

// Repairs the image; fails only when the tool could not be run at all.
FormatStep repair_image(FileSystemKind file_system, const std::string &image_path);
// True when the checker finds nothing wrong with the image.
FormatResult<bool> image_is_clean(FileSystemKind file_system, const std::string &image_path);

} // namespace win32::fmifs
