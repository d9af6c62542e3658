// The directories of icons: an .ico file's, naming images by offset, and an RT_GROUP_ICON
// resource's, naming RT_ICON resources by number; and the choice among their entries.
#pragma once

#include "win32/gdi32/images/DibDecoder.h"

#include <vector>

namespace gdi::images {

struct IconEntry {
    LONG width = 0;
    LONG height = 0;
    WORD depth = 0;
    DWORD bytes = 0;
    DWORD image = 0; // the image's offset in a file, the RT_ICON number in a resource
};

ImageResult<std::vector<IconEntry>> read_icon_file_directory(std::span<const BYTE> file);
ImageResult<std::vector<IconEntry>> read_group_icon_directory(std::span<const BYTE> resource);

// The entry nearest `width` x `height`; among those, the deepest up to `depth`, else the
// shallowest deeper one; among equals the first.
std::size_t closest_entry(std::span<const IconEntry> entries, LONG width, LONG height, WORD depth);

// The image of an entry, refusing the PNG-compressed form.
ImageResult<DecodedIconImage> decode_icon_entry_image(std::span<const BYTE> image);

} // namespace gdi::images
