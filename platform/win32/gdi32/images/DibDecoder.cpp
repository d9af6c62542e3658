/*
 * Turns a .bmp file, a packed DIB or an icon image into 32-bit top-down bitmaps. Each entry point
 * first has read_dib_layout check the headers, then passes the layout and the pixel bytes to
 * decode_bits, which chooses between run-length, bitfield and plain conversion. The converters
 * write through Output, so the source's row order and depth matter no further than that. For
 * icons, the 1-bit mask is then read from the bytes behind the colour bits.
 */
#include "win32/gdi32/images/DibDecoder.h"

#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Pixels.h"
#include "win32/gdi32/images/DibLayout.h"
#include "win32/gdi32/images/RunLength.h"

#include <bit>

namespace gdi::images {
namespace {

constexpr std::size_t alpha_byte = 3;

// A channel under a BI_BITFIELDS mask, widened to eight bits.
BYTE channel(DWORD value, DWORD mask)
{
    // An absent channel reads as 0. Without this exit the shift below would be 32, which is
    // undefined for a DWORD.
    if (mask == 0)
        return 0;
    // For the mask 0x07E0 the shift is 5 and the width 6. The width covers only the unbroken run
    // of ones above the shift.
    unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
    unsigned width = static_cast<unsigned>(std::countr_one(mask >> shift));
    DWORD part = (value & mask) >> shift;
    // Wide channels keep their top eight bits, so 1023 in ten bits becomes 255. Leaving here also
    // keeps the shift and the multiplication below within 32 bits.
    if (width >= 8)
        return static_cast<BYTE>(part >> (width - 8));
    DWORD top = (DWORD{1} << width) - 1;
    // Scaling by the largest value maps full intensity to exactly 255: with six bits, 63 gives 255
    // and 32 gives 129.
    return static_cast<BYTE>(part * 255 / top);
}

// A 32-bit bitmap being filled, with y counted from the top row and each pixel stored as blue,
// green, red, alpha. Coordinates are not checked, so callers stay within the layout's width and
// height. With a stride of 12, pixel (2, 1) starts at byte 20.
struct Output {
    Bitmap bitmap;
    BYTE *pixel(LONG x, LONG y)
    {
        return bitmap.bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.stride) +
               static_cast<std::size_t>(x) * 4;
    }
    void put(LONG x, LONG y, COLORREF colour, BYTE alpha)
    {
        BYTE *p = pixel(x, y);
        p[0] = GetBValue(colour);
        p[1] = GetGValue(colour);
        p[2] = GetRValue(colour);
        p[alpha_byte] = alpha;
    }
};

Output blank_output(const DibLayout &layout)
{
    // The negated height asks for top-down rows, which is the order Output::pixel counts in.
    return {*make_dib(layout.width, -layout.height, 32, {})};
}

Pixels source_view(const DibLayout &layout, std::span<const BYTE> bits)
{
    // The view borrows the bytes without copying them, so they must outlive it. Pixels wants a
    // writable pointer, hence the cast, but the converters only read through it.
    return {const_cast<BYTE *>(bits.data()), layout.width, layout.height,
            static_cast<LONG>(dib_row_bytes(layout.width, layout.depth)), layout.depth, layout.bottom_up,
            layout.palette};
}

// Assembles a pixel's bytes lowest first, so E0 07 becomes 0x07E0. It works only for depths of
// whole bytes. In a bottom-up image of 10 rows, y = 0 is read from stored row 9.
DWORD packed_value(const Pixels &view, LONG x, LONG y)
{
    LONG row = view.bottom_up ? view.height - 1 - y : y;
    const BYTE *p = view.bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(view.stride) +
                    static_cast<std::size_t>(x) * (view.bits_per_pixel / 8);
    DWORD value = 0;
    for (unsigned i = 0; i < view.bits_per_pixel / 8u; ++i)
        value |= DWORD{p[i]} << (8 * i);
    return value;
}

void convert_bitfields(const Pixels &view, const BitfieldMasks &masks, Output &out)
{
    for (LONG y = 0; y < view.height; ++y)
        for (LONG x = 0; x < view.width; ++x) {
            DWORD value = packed_value(view, x, y);
            out.put(x, y, RGB(channel(value, masks.red), channel(value, masks.green), channel(value, masks.blue)),
                    channel(value, masks.alpha));
        }
}

// Windows reads the fourth byte of 32-bit BI_RGB pixels as alpha only where an icon or an
// alpha-aware caller looks; it is kept here and reported, and callers decide.
void convert_plain(const Pixels &view, Output &out)
{
    for (LONG y = 0; y < view.height; ++y)
        for (LONG x = 0; x < view.width; ++x) {
            // Only 32-bit pixels have a fourth byte to keep; reading one at other depths would
            // give a neighbour's data or nothing.
            BYTE alpha = view.bits_per_pixel == 32 ? static_cast<BYTE>(packed_value(view, x, y) >> 24) : 0;
            out.put(x, y, read_pixel(view, x, y), alpha);
        }
}

void convert_indexes(const DibLayout &layout, const std::vector<BYTE> &indexes, Output &out)
{
    for (LONG y = 0; y < layout.height; ++y)
        for (LONG x = 0; x < layout.width; ++x) {
            // The expanded indexes hold one byte per pixel with the bottom row first and no
            // padding. In a 4 by 3 image, pixel (1, 0) is at 2 * 4 + 1 = 9.
            BYTE index = indexes[static_cast<std::size_t>(layout.height - 1 - y) * static_cast<std::size_t>(layout.width) +
                                 static_cast<std::size_t>(x)];
            // A colour table may be shorter than the depth allows, so an index past its end is
            // drawn black.
            COLORREF colour = index < layout.palette.size() ? colour_of(layout.palette[index]) : RGB(0, 0, 0);
            out.put(x, y, colour, 0);
        }
}

// Alpha bytes that are all zero are taken as no alpha at all, since converters also store 0 where
// the source has none.
bool any_alpha(const Bitmap &bitmap)
{
    for (std::size_t i = alpha_byte; i < bitmap.bits.size(); i += 4)
        if (bitmap.bits[i] != 0)
            return true;
    return false;
}

// Counts row padding: a 24-bit image 3 wide and 2 high needs 9 bytes a row, padded to 12, so 24 in
// all.
std::size_t plain_bits_size(const DibLayout &layout)
{
    return dib_row_bytes(layout.width, layout.depth) * static_cast<std::size_t>(layout.height);
}

bool run_length(const DibLayout &layout)
{
    return layout.compression == compression_rle8 || layout.compression == compression_rle4;
}

ImageResult<DecodedDib> decode_bits(const DibLayout &layout, std::span<const BYTE> bits)
{
    Output out = blank_output(layout);
    if (run_length(layout)) {
        auto indexes = PLATFORM_TRY(expand_run_length(bits, layout.width, layout.height,
                                                      layout.compression == compression_rle4));
        convert_indexes(layout, indexes, out);
    } else {
        // Checked before the view is made, because the converters index the bytes without looking
        // at the size. The run-length branch has no such test, as its packed size does not follow
        // from the dimensions.
        if (bits.size() < plain_bits_size(layout))
            return platform::fail(ImageError::truncated);
        Pixels view = source_view(layout, bits);
        if (layout.masks)
            convert_bitfields(view, *layout.masks, out);
        else
            convert_plain(view, out);
    }
    // Must be scanned before the bitmap is moved into the result.
    bool alpha = any_alpha(out.bitmap);
    return DecodedDib{std::move(out.bitmap), layout.depth, alpha};
}

// The AND mask: 1-bit rows padded to four bytes, in the colour image's row order.
ImageResult<Bitmap> decode_mask(const DibLayout &layout, std::span<const BYTE> bits)
{
    // Copying the colour layout keeps its dimensions and row order, while the changed depth lets
    // the same size and view helpers serve the mask.
    DibLayout mask_layout = layout;
    mask_layout.depth = 1;
    mask_layout.compression = BI_RGB;
    mask_layout.palette = monochrome_palette();
    if (bits.size() < plain_bits_size(mask_layout))
        return platform::fail(ImageError::truncated);
    Pixels view = source_view(mask_layout, bits);
    Bitmap mask = *make_device_bitmap(layout.width, layout.height, 1);
    Pixels target = mask.pixels();
    // Copied pixel by pixel because the source may be bottom-up and the target is top-down.
    for (LONG y = 0; y < layout.height; ++y)
        for (LONG x = 0; x < layout.width; ++x)
            write_pixel(target, x, y, read_pixel(view, x, y));
    return mask;
}

} // namespace

ImageResult<DecodedDib> decode_packed_dib(std::span<const BYTE> bytes)
{
    DibLayout layout = PLATFORM_TRY(read_dib_layout(bytes, 1));
    // The offset cannot pass the end: read_dib_layout succeeds only if the masks and the colour
    // table fit in the bytes.
    return decode_bits(layout, bytes.subspan(layout.header_bytes));
}

ImageResult<DecodedDib> decode_bmp_file(std::span<const BYTE> bytes)
{
    auto file = read_record<BITMAPFILEHEADER>(bytes, 0);
    if (!file)
        return platform::fail(ImageError::truncated);
    if (file->bfType != bitmap_file_signature)
        return platform::fail(ImageError::not_a_bitmap);
    std::span<const BYTE> dib = bytes.subspan(sizeof(BITMAPFILEHEADER));
    DibLayout layout = PLATFORM_TRY(read_dib_layout(dib, 1));
    std::size_t bits_at = file->bfOffBits;
    // A gap between the headers and the bits is allowed, an overlap is not. With a 40-byte header,
    // no masks and no colour table, the smallest offset is 14 + 40 = 54.
    if (bits_at < sizeof(BITMAPFILEHEADER) + layout.header_bytes || bits_at > bytes.size())
        return platform::fail(ImageError::bad_offset);
    return decode_bits(layout, bytes.subspan(bits_at));
}

ImageResult<DecodedIconImage> decode_icon_image(std::span<const BYTE> bytes)
{
    DibLayout layout = PLATFORM_TRY(read_dib_layout(bytes, 2));
    // The mask is located by the uncompressed size of the colour bits, which a run-length image
    // does not occupy.
    if (run_length(layout))
        return platform::fail(ImageError::unsupported);
    std::span<const BYTE> bits = bytes.subspan(layout.header_bytes);
    DecodedDib colour = PLATFORM_TRY(decode_bits(layout, bits));
    // For a 32 by 32 image at 32 bits the mask starts after 4096 bytes and takes 4 * 32 = 128
    // more. The minimum keeps the subspan offset within the bytes.
    Bitmap mask = PLATFORM_TRY(decode_mask(layout, bits.subspan(std::min(bits.size(), plain_bits_size(layout)))));
    return DecodedIconImage{std::move(colour), std::move(mask)};
}

} // namespace gdi::images
