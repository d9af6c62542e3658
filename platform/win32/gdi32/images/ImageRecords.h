// The records of bitmap and icon files and resources, as they lie in the bytes.
#pragma once

#include <windef.h>
#include <wingdi.h>

#include <cstddef>

namespace gdi::images {

// "BM" read as a little-endian WORD.
constexpr WORD bitmap_file_signature = 0x4d42;

// The info header sizes the decoders know: BITMAPINFOHEADER, its V2 and V3 growths that carry
// the colour masks, and BITMAPV4HEADER and BITMAPV5HEADER, which start with the same fields.
constexpr DWORD info_header_size = 40;
constexpr DWORD v2_header_size = 52;
constexpr DWORD v3_header_size = 56;
constexpr DWORD v4_header_size = 108;
constexpr DWORD v5_header_size = 124;

constexpr DWORD compression_rle8 = 1;
constexpr DWORD compression_rle4 = 2;

#pragma pack(push, 1)
// What follows BITMAPINFOHEADER in a V2 header or later, or follows a plain BITMAPINFOHEADER
// of a BI_BITFIELDS bitmap: the red, green and blue masks, then (V3 and later) the alpha mask.
struct ColourMasks {
    DWORD red;
    DWORD green;
    DWORD blue;
};

struct IconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
};

// An .ico file's entry: where its image lies in the file.
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colour_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes_in_resource;
    DWORD image_offset;
};

// An RT_GROUP_ICON entry: the same, naming the RT_ICON resource that holds the image.
struct GroupIconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colour_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes_in_resource;
    WORD id;
};
#pragma pack(pop)

static_assert(sizeof(ColourMasks) == 12);
static_assert(sizeof(IconDirectory) == 6);
static_assert(offsetof(IconDirectory, count) == 4);
static_assert(sizeof(IconDirectoryEntry) == 16);
static_assert(offsetof(IconDirectoryEntry, bit_count) == 6);
static_assert(offsetof(IconDirectoryEntry, image_offset) == 12);
static_assert(sizeof(GroupIconDirectoryEntry) == 14);
static_assert(offsetof(GroupIconDirectoryEntry, id) == 12);

constexpr WORD icon_resource_type = 1;
constexpr WORD cursor_resource_type = 2;
// A width or height of 0 in a directory entry stands for 256.
constexpr LONG zero_side_means = 256;

} // namespace gdi::images
