// The parts of a packed DIB found and checked before any pixel is read.
#pragma once

#include "win32/gdi32/images/ImageError.h"
#include "win32/gdi32/images/ImageRecords.h"

#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace gdi::images {

struct BitfieldMasks {
    DWORD red = 0;
    DWORD green = 0;
    DWORD blue = 0;
    DWORD alpha = 0;
};

struct DibLayout {
    LONG width = 0;
    LONG height = 0; // rows of the image, whatever the header counts
    bool bottom_up = true;
    WORD depth = 0;
    DWORD compression = BI_RGB;
    std::optional<BitfieldMasks> masks;
    std::vector<RGBQUAD> palette;
    std::size_t header_bytes = 0; // info header, masks and colour table
};

// `rows_per_image` is 1 for a bitmap and 2 for an icon image, whose header counts the AND
// mask's rows too.
ImageResult<DibLayout> read_dib_layout(std::span<const BYTE> bytes, LONG rows_per_image);

// Bytes of one uncompressed row, padded to four.
std::size_t dib_row_bytes(LONG width, WORD depth);

template <typename Record>
std::optional<Record> read_record(std::span<const BYTE> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Record))
        return std::nullopt;
    Record record;
    std::memcpy(&record, bytes.data() + offset, sizeof(Record));
    return record;
}

} // namespace gdi::images
