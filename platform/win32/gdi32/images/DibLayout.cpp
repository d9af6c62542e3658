/*
 * Checks the headers of a packed DIB and records where its parts lie, before memory is taken for
 * pixels. read_dib_layout runs the tests in order, each relying on those before it, and carries a
 * position past the info header, any separate masks and the colour table. That final position,
 * header_bytes, is where the bits of a tightly packed DIB begin.
 */
#include "win32/gdi32/images/DibLayout.h"

#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Pixels.h"
#include "win32/gdi32/images/DibDecoder.h"

#include <limits>

namespace gdi::images {
namespace {

// The colour masks are the last fields of a V2 header, so the alpha mask added by V3 begins at the
// V2 length.
constexpr std::size_t alpha_mask_offset = v2_header_size;

bool known_depth(WORD depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Each run-length code belongs to one depth, and masks make sense only for 16 and 32 bits. Other
// compressions, such as embedded JPEG, are refused.
bool compression_fits(DWORD compression, WORD depth)
{
    switch (compression) {
    case BI_RGB: return true;
    case BI_BITFIELDS: return depth == 16 || depth == 32;
    case compression_rle8: return depth == 8;
    case compression_rle4: return depth == 4;
    default: return false;
    }
}

ImageResult<void> check_size(LONG width, LONG height, LONG rows_per_image)
{
    // The smallest LONG has no positive counterpart, so it is refused before the negation below
    // could overflow.
    if (width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min())
        return platform::fail(ImageError::bad_header);
    LONG rows = height < 0 ? -height : height;
    // An icon image with a header height of 64 has 32 rows; a height of 65 cannot be split evenly
    // and is refused.
    if (rows % rows_per_image != 0)
        return platform::fail(ImageError::bad_header);
    rows /= rows_per_image;
    // The product is taken in size_t to avoid overflowing LONG. An image of 4096 by 4096 equals
    // largest_area exactly and passes that test.
    if (width > largest_side || rows > largest_side ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) > largest_area)
        return platform::fail(ImageError::too_large);
    return {};
}

// A V2 header or later carries the masks itself; a plain one of a BI_BITFIELDS bitmap is
// followed by three of them.
ImageResult<BitfieldMasks> read_masks(std::span<const BYTE> bytes, DWORD header_size, std::size_t &end)
{
    // With a plain 40-byte header the masks are read at 40 and the end moves to 52. With a
    // 108-byte V4 header they are also read at 40, but lie inside it, so the end stays at 108.
    std::size_t at = header_size >= v2_header_size ? info_header_size : header_size;
    auto masks = read_record<ColourMasks>(bytes, at);
    if (!masks)
        return platform::fail(ImageError::truncated);
    if (header_size < v2_header_size)
        end = at + sizeof(ColourMasks);
    BitfieldMasks result{masks->red, masks->green, masks->blue, 0};
    if (header_size >= v3_header_size)
        result.alpha = read_record<DWORD>(bytes, alpha_mask_offset).value_or(0);
    return result;
}

ImageResult<std::vector<RGBQUAD>> read_palette(std::span<const BYTE> bytes, const BITMAPINFOHEADER &header,
                                               std::size_t at)
{
    // At 4 bits the table may have up to 16 entries, and a zero biClrUsed means all 16. Above 8
    // bits zero means none, but a table of up to 256 is still read, so that header_bytes steps
    // over it.
    std::size_t largest = header.biBitCount <= 8 ? std::size_t{1} << header.biBitCount : 256;
    std::size_t entries = header.biClrUsed != 0 ? header.biClrUsed
                          : header.biBitCount <= 8 ? largest
                                                   : 0;
    if (entries > largest)
        return platform::fail(ImageError::bad_header);
    // The position is tested first, since the subtraction would otherwise wrap round.
    if (at > bytes.size() || (bytes.size() - at) / sizeof(RGBQUAD) < entries)
        return platform::fail(ImageError::truncated);
    std::vector<RGBQUAD> palette(entries);
    if (entries != 0)
        std::memcpy(palette.data(), bytes.data() + at, entries * sizeof(RGBQUAD));
    return palette;
}

} // namespace

std::size_t dib_row_bytes(LONG width, WORD depth)
{
    return static_cast<std::size_t>(row_bytes(width, depth, 4));
}

ImageResult<DibLayout> read_dib_layout(std::span<const BYTE> bytes, LONG rows_per_image)
{
    auto header = read_record<BITMAPINFOHEADER>(bytes, 0);
    if (!header)
        return platform::fail(ImageError::truncated);
    // Longer headers are accepted, as their first fields are the same; the old 12-byte core header
    // is refused.
    if (header->biSize < info_header_size || header->biPlanes != 1)
        return platform::fail(ImageError::bad_header);
    if (header->biSize > bytes.size())
        return platform::fail(ImageError::truncated);
    if (!known_depth(header->biBitCount) || !compression_fits(header->biCompression, header->biBitCount))
        return platform::fail(ImageError::unsupported);
    // Has to come before the height is negated and divided below, because it rules out the values
    // for which that fails.
    PLATFORM_TRY(check_size(header->biWidth, header->biHeight, rows_per_image));

    DibLayout layout;
    layout.width = header->biWidth;
    layout.bottom_up = header->biHeight > 0;
    layout.height = (layout.bottom_up ? header->biHeight : -header->biHeight) / rows_per_image;
    layout.depth = header->biBitCount;
    layout.compression = header->biCompression;
    bool run_length = layout.compression == compression_rle8 || layout.compression == compression_rle4;
    // Run-length data is decoded with the bottom row first, so a top-down header contradicts it.
    if (run_length && !layout.bottom_up)
        return platform::fail(ImageError::bad_header);

    std::size_t end = header->biSize;
    if (layout.compression == BI_BITFIELDS)
        layout.masks = PLATFORM_TRY(read_masks(bytes, header->biSize, end));
    layout.palette = PLATFORM_TRY(read_palette(bytes, *header, end));
    // The colour table's real entry count is used, so a shortened table moves the start of the
    // bits forward accordingly.
    layout.header_bytes = end + layout.palette.size() * sizeof(RGBQUAD);
    return layout;
}

} // namespace gdi::images
