// Bitmap and icon bytes made by hand for the decoder tests, field by field as the records
// lay them out.
#pragma once

#include "win32/gdi32/images/ImageRecords.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace image_bytes {

using Bytes = std::vector<BYTE>;

// Copies the record's bytes as they lie in memory, so the record must be packed and trivially
// copyable, and its numbers come out in the machine's own little-endian order.
template <typename Record>
void append(Bytes &bytes, const Record &record)
{
    const auto *p = reinterpret_cast<const BYTE *>(&record);
    bytes.insert(bytes.end(), p, p + sizeof(Record));
}

// Chosen over the template for byte vectors; the template would copy the vector object itself
// instead of its contents.
inline void append(Bytes &bytes, const Bytes &more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A negative height makes the rows top-down. `colours` of 0 means the full table for the depth.
inline BITMAPINFOHEADER info(LONG width, LONG height, WORD depth, DWORD compression = BI_RGB, DWORD colours = 0)
{
    return {sizeof(BITMAPINFOHEADER), width, height, 1, depth, compression, 0, 0, 0, colours, 0};
}

// A DIB in parts, joined by packed() or file(). DibFixture.h has a global Dib as well, so code
// that sees both must qualify the name.
struct Dib {
    BITMAPINFOHEADER header;
    std::vector<DWORD> masks;
    std::vector<RGBQUAD> palette;
    Bytes bits;

    Bytes packed() const
    {
        // The order is the format's own: header, masks, colour table, bits.
        Bytes bytes;
        append(bytes, header);
        for (DWORD mask : masks)
            append(bytes, mask);
        for (const RGBQUAD &entry : palette)
            append(bytes, entry);
        append(bytes, bits);
        return bytes;
    }

    // With `gap` bytes between the colour table and the bits, which bfOffBits steps over.
    Bytes file(std::size_t gap = 0) const
    {
        Bytes dib = packed();
        // The bits come last in the packed form, so what precedes them is the headers. A plain
        // 24-bit image with a gap of 6 gets a bfOffBits of 14 + 40 + 6 = 60.
        std::size_t headers = dib.size() - bits.size();
        BITMAPFILEHEADER file{gdi::images::bitmap_file_signature,
                              static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + dib.size() + gap), 0, 0,
                              static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + headers + gap)};
        Bytes bytes;
        append(bytes, file);
        bytes.insert(bytes.end(), dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(headers));
        // The filler is not zero, so a decoder that ignored bfOffBits would read wrong pixels.
        bytes.insert(bytes.end(), gap, 0xcc);
        append(bytes, bits);
        return bytes;
    }
};

// An .ico file of the given images, each entry saying the size and depth given.
struct IconFileEntry {
    BYTE width;
    BYTE height;
    WORD depth;
    Bytes image;
};

inline Bytes icon_file(std::initializer_list<IconFileEntry> entries)
{
    Bytes bytes;
    append(bytes, gdi::images::IconDirectory{0, gdi::images::icon_resource_type, static_cast<WORD>(entries.size())});
    // Images start after the whole directory: two entries give 6 + 2 * 16 = 38. The loop below
    // adds up the sizes, so the images must be appended in the same order as the entries.
    DWORD offset = static_cast<DWORD>(sizeof(gdi::images::IconDirectory) +
                                      entries.size() * sizeof(gdi::images::IconDirectoryEntry));
    for (const IconFileEntry &e : entries) {
        append(bytes, gdi::images::IconDirectoryEntry{e.width, e.height, 0, 0, 1, e.depth,
                                                      static_cast<DWORD>(e.image.size()), offset});
        offset += static_cast<DWORD>(e.image.size());
    }
    for (const IconFileEntry &e : entries)
        append(bytes, e.image);
    return bytes;
}

// A 32-bit icon image, bottom-up: `argb` top row first, then the mask rows (1 transparent).
inline Bytes icon_image(LONG width, LONG height, const std::vector<DWORD> &argb, const std::vector<bool> &transparent)
{
    // An icon's header counts the colour rows and the mask rows together, hence twice the height.
    Dib dib{info(width, height * 2, 32), {}, {}, {}};
    for (LONG y = height - 1; y >= 0; --y)
        for (LONG x = 0; x < width; ++x)
            append(dib.bits, argb[static_cast<std::size_t>(y * width + x)]);
    // One bit a pixel, each row padded to 4 bytes: width 2 takes 4 bytes, width 33 takes 8. The
    // leftmost pixel is the top bit, so x = 10 sets 0x20 in byte 1.
    std::size_t mask_row = static_cast<std::size_t>((width + 31) / 32 * 4);
    for (LONG y = height - 1; y >= 0; --y) {
        Bytes row(mask_row, 0);
        for (LONG x = 0; x < width; ++x)
            if (transparent[static_cast<std::size_t>(y * width + x)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        append(dib.bits, row);
    }
    return dib.packed();
}

} // namespace image_bytes
