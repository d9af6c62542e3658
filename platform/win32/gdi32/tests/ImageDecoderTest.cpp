/*
 * Checks the bitmap and icon decoders on bytes built by hand. Well-formed images pass from a table
 * of cases through dib_of() into a packed DIB and a .bmp file, and both decoded results are
 * compared with the same expected pixels. Malformed input is built by changing or cutting good
 * bytes, each case naming the error it must give. The rest covers run-length codes, header
 * versions, icon images with their masks, and the reading and choosing of directory entries.
 */
#include "ImageBytes.h"

#include "win32/gdi32/Pixels.h"
#include "win32/gdi32/images/DibDecoder.h"
#include "win32/gdi32/images/IconDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using namespace image_bytes;
using gdi::images::ImageError;

// RGBQUAD lists blue, green, red, the reverse of the RGB macro, so each pair below names one
// colour in both forms.
constexpr RGBQUAD red{0, 0, 255, 0};
constexpr RGBQUAD blue{255, 0, 0, 0};
constexpr RGBQUAD green{0, 255, 0, 0};
constexpr COLORREF red_c = RGB(255, 0, 0);
constexpr COLORREF blue_c = RGB(0, 0, 255);
constexpr COLORREF green_c = RGB(0, 255, 0);
constexpr COLORREF white_c = RGB(255, 255, 255);

// Reads a decoded pixel, stored as blue, green, red, alpha. y counts from the top, which holds
// because expect_pixels() has the decoder return top-down rows.
COLORREF colour_at(const gdi::Bitmap &bitmap, LONG x, LONG y)
{
    const BYTE *p = bitmap.bits.data() + y * bitmap.stride + x * 4;
    return RGB(p[2], p[1], p[0]);
}

BYTE alpha_at(const gdi::Bitmap &bitmap, LONG x, LONG y)
{
    return bitmap.bits[static_cast<std::size_t>(y * bitmap.stride + x * 4 + 3)];
}

// A 2 x 2 image in one stored form: its rows top first, and the four colours it shows.
struct DepthCase {
    std::string name;
    WORD depth;
    DWORD compression;
    std::vector<DWORD> masks;
    std::vector<RGBQUAD> palette;
    // The bytes as stored, with the padding that brings each row to a multiple of 4.
    std::array<Bytes, 2> rows;
    // In reading order: pixel i is at x = i % 2, y = i / 2.
    std::array<COLORREF, 4> expected;
    // Stays zero for the cases that name no alpha, and expect_pixels() then requires the decoder
    // to report 0.
    std::array<BYTE, 4> alpha{};
};

// Each case shows four coloured pixels in one depth. In one_bit, 0x40 starts with bits 0 and 1, so
// red then blue. In sixteen_bit_555, the bytes 0x00, 0x7c form 0x7c00, the five red bits. A 24-bit
// row has 6 bytes of pixels and 2 of padding. In thirty_two_bit_fields, the bytes 0, 255, 0, 0
// form 0x0000ff00, which is exactly the red mask.
std::vector<DepthCase> depth_cases()
{
    return {
        {"one_bit", 1, BI_RGB, {}, {red, blue}, {{{0x40, 0, 0, 0}, {0x80, 0, 0, 0}}}, {red_c, blue_c, blue_c, red_c}},
        {"four_bit", 4, BI_RGB, {}, {red, blue, green}, {{{0x01, 0, 0, 0}, {0x22, 0, 0, 0}}},
         {red_c, blue_c, green_c, green_c}},
        {"eight_bit", 8, BI_RGB, {}, {red, blue, green}, {{{2, 1, 0, 0}, {0, 0, 0, 0}}},
         {green_c, blue_c, red_c, red_c}},
        {"sixteen_bit_555", 16, BI_RGB, {}, {}, {{{0x00, 0x7c, 0x1f, 0x00}, {0xe0, 0x03, 0xff, 0x7f}}},
         {red_c, blue_c, green_c, white_c}},
        {"sixteen_bit_565", 16, BI_BITFIELDS, {0xf800, 0x07e0, 0x001f}, {},
         {{{0x00, 0xf8, 0x1f, 0x00}, {0xe0, 0x07, 0xff, 0xff}}}, {red_c, blue_c, green_c, white_c}},
        {"twenty_four_bit", 24, BI_RGB, {}, {}, {{{0, 0, 255, 255, 0, 0, 0, 0}, {0, 255, 0, 255, 255, 255, 0, 0}}},
         {red_c, blue_c, green_c, white_c}},
        {"thirty_two_bit_alpha", 32, BI_RGB, {}, {},
         {{{0, 0, 255, 0x80, 255, 0, 0, 0xff}, {0, 255, 0, 0, 255, 255, 255, 0x10}}},
         {red_c, blue_c, green_c, white_c}, {0x80, 0xff, 0, 0x10}},
        {"thirty_two_bit_fields", 32, BI_BITFIELDS, {0x0000ff00, 0x00ff0000, 0xff000000}, {},
         {{{0, 255, 0, 0, 0, 0, 0, 255}, {0, 0, 255, 0, 0, 255, 255, 255}}}, {red_c, blue_c, green_c, white_c}},
    };
}

// Stores the picture in either row order. Bottom-up has a positive height and the lower row first;
// top-down has a negative height and the upper row first. Both must decode to the same pixels.
Dib dib_of(const DepthCase &c, bool bottom_up)
{
    Dib dib{info(2, bottom_up ? 2 : -2, c.depth, c.compression, static_cast<DWORD>(c.palette.size())), c.masks,
            c.palette, {}};
    const Bytes &first = bottom_up ? c.rows[1] : c.rows[0];
    const Bytes &second = bottom_up ? c.rows[0] : c.rows[1];
    append(dib.bits, first);
    append(dib.bits, second);
    return dib;
}

void expect_pixels(const gdi::images::DecodedDib &decoded, const DepthCase &c)
{
    // The size is asserted before any pixel is read, since a smaller bitmap would send the reads
    // past its bits. A failed ASSERT leaves only this helper, and the caller goes on.
    ASSERT_EQ(decoded.bitmap.width, 2);
    ASSERT_EQ(decoded.bitmap.height, 2);
    EXPECT_FALSE(decoded.bitmap.bottom_up);
    // The depth reported is that of the stored image, although the decoded pixels take 32 bits.
    EXPECT_EQ(decoded.source_depth, c.depth);
    for (LONG i = 0; i < 4; ++i) {
        EXPECT_EQ(colour_at(decoded.bitmap, i % 2, i / 2), c.expected[static_cast<std::size_t>(i)]) << "pixel " << i;
        EXPECT_EQ(alpha_at(decoded.bitmap, i % 2, i / 2), c.alpha[static_cast<std::size_t>(i)]) << "pixel " << i;
    }
}

// Decodes every case four ways: two row orders, each as a packed DIB and as a file. The trace
// names the case and order, as the loops share their assertions.
TEST(DibDecoder, EachDepthBothRowOrdersAsPackedDibAndFile)
{
    for (const DepthCase &c : depth_cases())
        for (bool bottom_up : {true, false}) {
            SCOPED_TRACE(c.name + (bottom_up ? " bottom-up" : " top-down"));
            Dib dib = dib_of(c, bottom_up);
            auto packed = gdi::images::decode_packed_dib(dib.packed());
            ASSERT_TRUE(packed.ok()) << static_cast<int>(packed.error());
            expect_pixels(*packed, c);
            // The gap of 6 bytes makes the decoder find the bits through bfOffBits and not by
            // adding up the headers.
            auto file = gdi::images::decode_bmp_file(dib.file(6));
            ASSERT_TRUE(file.ok()) << static_cast<int>(file.error());
            expect_pixels(*file, c);
        }
}

TEST(DibDecoder, AlphaIsReportedOnlyWhenAPixelHasSome)
{
    // The two images differ in the fourth byte alone, 0 against 7. In a BI_RGB bitmap that byte
    // counts as alpha only if some pixel has it set.
    Dib opaque{info(1, 1, 32), {}, {}, {1, 2, 3, 0}};
    Dib translucent{info(1, 1, 32), {}, {}, {1, 2, 3, 7}};
    EXPECT_FALSE(gdi::images::decode_packed_dib(opaque.packed())->has_alpha);
    EXPECT_TRUE(gdi::images::decode_packed_dib(translucent.packed())->has_alpha);
}

// A V5 header holds its masks itself, alpha among them, and nothing follows it but the bits.
TEST(DibDecoder, VersionFiveHeaderCarriesItsMasks)
{
    BITMAPINFOHEADER header = info(1, 1, 32, BI_BITFIELDS);
    // The plain header is 40 bytes long but announces 124. The four masks follow at bytes 40 to
    // 55, and zeros fill the remaining fields.
    header.biSize = gdi::images::v5_header_size;
    Bytes bytes;
    append(bytes, header);
    // Red is in the lowest byte here, the reverse of the usual order, so the stored bytes 0x10,
    // 0x20, 0x30, 0x40 read as red, green, blue, alpha.
    for (DWORD mask : {0x000000ffu, 0x0000ff00u, 0x00ff0000u, 0xff000000u})
        append(bytes, mask);
    bytes.resize(gdi::images::v5_header_size, 0);
    append(bytes, Bytes{0x10, 0x20, 0x30, 0x40});
    auto decoded = gdi::images::decode_packed_dib(bytes);
    ASSERT_TRUE(decoded.ok()) << static_cast<int>(decoded.error());
    EXPECT_EQ(colour_at(decoded->bitmap, 0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(alpha_at(decoded->bitmap, 0, 0), 0x40);
}

TEST(DibDecoder, ShortColourTableCountsOnlyTheEntriesItNames)
{
    // The header names 2 colours, so the bits start 8 bytes after it. Taking the full 256 entries
    // of an 8-bit image would place them 1024 bytes after it.
    Dib dib{info(2, 1, 8, BI_RGB, 2), {}, {red, blue}, {1, 0, 0, 0}};
    auto decoded = gdi::images::decode_packed_dib(dib.packed());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(colour_at(decoded->bitmap, 0, 0), blue_c);
    EXPECT_EQ(colour_at(decoded->bitmap, 1, 0), red_c);
}

TEST(DibDecoder, RunLengthRunsDeltasAndLiterals)
{
    // 4 x 3 bottom-up: a run of two of index 1 then end of line; a delta of (1, 0) then a
    // literal run of 2, 1, 2; end of line, then end of bitmap leaving the top row 0.
    Dib rle8{info(4, 3, 8, gdi::images::compression_rle8, 3), {}, {red, blue, green},
             {2, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 1, 2, 0, 0, 0, 0, 1}};
    // The literal 2, 1, 2 is followed by one padding byte to make a whole word; a decoder that did
    // not skip it would read the next codes out of step.
    auto decoded = gdi::images::decode_packed_dib(rle8.packed());
    ASSERT_TRUE(decoded.ok()) << static_cast<int>(decoded.error());
    // Listed from the top row, though the codes paint the bottom one first. The top row was never
    // painted and shows index 0, red; the middle one has its skipped pixel red, then green, blue,
    // green; the bottom one has two blue, then two untouched.
    std::array<COLORREF, 12> expected{red_c, red_c,  red_c,   red_c, red_c, green_c,
                                      blue_c, green_c, blue_c, blue_c, red_c, red_c};
    for (LONG i = 0; i < 12; ++i)
        EXPECT_EQ(colour_at(decoded->bitmap, i % 4, i / 4), expected[static_cast<std::size_t>(i)]) << i;

    // The same picture in four bits: runs alternate their nibbles, literals pack two a byte.
    Dib rle4{info(4, 3, 4, gdi::images::compression_rle4, 3), {}, {red, blue, green},
             {2, 0x11, 0, 0, 0, 2, 1, 0, 0, 3, 0x21, 0x20, 0, 0, 0, 1}};
    // Three nibbles take two bytes, 0x21 and 0x20, already a whole word, so this literal has no
    // padding byte.
    auto four = gdi::images::decode_packed_dib(rle4.packed());
    ASSERT_TRUE(four.ok()) << static_cast<int>(four.error());
    for (LONG i = 0; i < 12; ++i)
        EXPECT_EQ(colour_at(four->bitmap, i % 4, i / 4), expected[static_cast<std::size_t>(i)]) << i;
}

TEST(IconImage, ColourAndMaskComeApart)
{
    // Each value is alpha, red, green, blue from the top byte down, in reading order: blue,
    // half-transparent red, the masked pixel at (0, 1), then green.
    Bytes image = icon_image(2, 2, {0xff0000ff, 0x80ff0000, 0x00000000, 0xff00ff00}, {false, false, true, false});
    auto decoded = gdi::images::decode_icon_image(image);
    ASSERT_TRUE(decoded.ok()) << static_cast<int>(decoded.error());
    // The stored header says 4, and the decoder has to halve it to leave the mask rows out of the
    // picture.
    EXPECT_EQ(decoded->colour.bitmap.height, 2);
    EXPECT_EQ(colour_at(decoded->colour.bitmap, 0, 0), blue_c);
    EXPECT_EQ(alpha_at(decoded->colour.bitmap, 1, 0), 0x80);
    EXPECT_TRUE(decoded->colour.has_alpha);
    gdi::Pixels mask = decoded->mask.pixels();
    // A set mask bit reads as white and means transparent. Finding it at (0, 1) also shows that
    // the mask was turned the right way up.
    EXPECT_EQ(gdi::read_pixel(mask, 0, 1), white_c);
    EXPECT_EQ(gdi::read_pixel(mask, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(gdi::read_pixel(mask, 0, 0), RGB(0, 0, 0));
}

TEST(IconDirectory, ClosestEntryBySizeThenDepth)
{
    std::vector<gdi::images::IconEntry> entries{
        {16, 16, 32, 0, 0}, {32, 32, 4, 0, 1}, {32, 32, 32, 0, 2}, {32, 32, 8, 0, 3}, {48, 48, 32, 0, 4}};
    // The result is a position in the list. Size is weighed before depth: 16 x 16 at 8 bits picks
    // the 32-bit entry 0 over the 8-bit entry 3 of the wrong size. Depth then picks the nearest,
    // so 1 bit gives the 4-bit entry, and 64 x 64 falls to the largest, 48 x 48.
    EXPECT_EQ(gdi::images::closest_entry(entries, 32, 32, 32), 2u);
    EXPECT_EQ(gdi::images::closest_entry(entries, 32, 32, 8), 3u);
    EXPECT_EQ(gdi::images::closest_entry(entries, 32, 32, 1), 1u);
    EXPECT_EQ(gdi::images::closest_entry(entries, 16, 16, 8), 0u);
    EXPECT_EQ(gdi::images::closest_entry(entries, 64, 64, 32), 4u);
}

TEST(IconDirectory, FileEntriesReadWithZeroMeaning256)
{
    Bytes small = icon_image(1, 1, {0xff112233}, {false});
    Bytes file = icon_file({{16, 16, 32, small}, {0, 0, 8, small}});
    auto entries = gdi::images::read_icon_file_directory(file);
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[1].width, 256);
    // The depth is taken from the directory entry, which says 8, even though the image behind it
    // has 32 bits.
    EXPECT_EQ((*entries)[1].depth, 8);
    // The second image lies after the 6-byte directory, two 16-byte entries and the first image.
    EXPECT_EQ((*entries)[1].image, 6u + 32u + small.size());
}

TEST(IconDirectory, PngEntryRefusedCleanly)
{
    // The eight signature bytes are enough to recognise a PNG image, which is reported as
    // compressed_icon and not as a bad header.
    Bytes png{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0};
    EXPECT_EQ(gdi::images::decode_icon_entry_image(png).error(), ImageError::compressed_icon);
}

// One broken input and the exact error it must give; `name` shows in the trace when the case
// fails.
struct Malformed {
    std::string name;
    Bytes bytes;
    ImageError error;
};

// Follows the header with zero bytes, which stand for masks, colour table and bits alike. The 64
// by default are more than a 2 x 2 image of 24 bits needs, so such a case fails for its header and
// not for missing bits.
Bytes with_header(BITMAPINFOHEADER header, std::size_t extra = 64)
{
    Dib dib{header, {}, {}, Bytes(extra, 0)};
    return dib.packed();
}

// Takes its bytes by value, so the good original can be cut again for another case.
Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<Malformed> malformed_dibs()
{
    // Only the size field changes; the header still takes 40 bytes. 12 is too small for the known
    // headers and is a bad header, while 4000 runs past the end of the bytes and is a truncation.
    BITMAPINFOHEADER small_header = info(2, 2, 24);
    small_header.biSize = 12;
    BITMAPINFOHEADER long_header = info(2, 2, 24);
    long_header.biSize = 4000;
    BITMAPINFOHEADER two_planes = info(2, 2, 24);
    two_planes.biPlanes = 2;
    // Run-length codes build the picture from the bottom row up, so a negative height contradicts
    // them.
    BITMAPINFOHEADER top_down_rle = info(2, -2, 8, gdi::images::compression_rle8);
    // Some sizes sit right at a limit. bits_cut has 47 bytes where four rows of 12 need 48.
    // palette_larger_than_depth names 3 colours where one bit can index 2. most_negative_height
    // cannot be negated within a LONG. rle_without_end has 7 bytes: 4 go to the one colour, two
    // zeros end a line, and the single byte left is no whole code. rle_literal_past_end promises
    // 200 indexes and holds 2.
    return {
        {"empty", {}, ImageError::truncated},
        {"header_cut", cut(with_header(info(2, 2, 24)), 20), ImageError::truncated},
        {"header_size_small", with_header(small_header), ImageError::bad_header},
        {"header_size_past_end", with_header(long_header), ImageError::truncated},
        {"two_planes", with_header(two_planes), ImageError::bad_header},
        {"zero_width", with_header(info(0, 2, 24)), ImageError::bad_header},
        {"negative_width", with_header(info(-2, 2, 24)), ImageError::bad_header},
        {"zero_height", with_header(info(2, 0, 24)), ImageError::bad_header},
        {"most_negative_height", with_header(info(2, std::numeric_limits<LONG>::min(), 24)), ImageError::bad_header},
        {"too_wide", with_header(info(100000, 1, 24)), ImageError::too_large},
        {"too_many_pixels", with_header(info(16384, 16384, 1)), ImageError::too_large},
        {"depth_2", with_header(info(2, 2, 2)), ImageError::unsupported},
        {"depth_0", with_header(info(2, 2, 0)), ImageError::unsupported},
        {"bitfields_24", with_header(info(2, 2, 24, BI_BITFIELDS)), ImageError::unsupported},
        {"rle8_at_4_bits", with_header(info(2, 2, 4, gdi::images::compression_rle8)), ImageError::unsupported},
        {"jpeg", with_header(info(2, 2, 24, 4)), ImageError::unsupported},
        {"top_down_rle", with_header(top_down_rle), ImageError::bad_header},
        {"bitfield_masks_cut", cut(with_header(info(2, 2, 16, BI_BITFIELDS), 0), 40), ImageError::truncated},
        {"palette_larger_than_depth", with_header(info(2, 2, 1, BI_RGB, 3)), ImageError::bad_header},
        {"palette_cut", with_header(info(2, 2, 8, BI_RGB, 0), 100), ImageError::truncated},
        {"bits_cut", with_header(info(4, 4, 24), 47), ImageError::truncated},
        {"huge_colour_count", with_header(info(2, 2, 24, BI_RGB, 0xffffffff)), ImageError::bad_header},
        {"rle_without_end", with_header(info(4, 4, 8, gdi::images::compression_rle8, 1), 7),
         ImageError::bad_run},
        {"rle_literal_past_end",
         Dib{info(4, 1, 8, gdi::images::compression_rle8, 1), {}, {red}, {0, 200, 1, 1}}.packed(), ImageError::bad_run},
        {"rle_delta_cut", Dib{info(4, 1, 8, gdi::images::compression_rle8, 1), {}, {red}, {0, 2, 1}}.packed(),
         ImageError::bad_run},
    };
}

TEST(DibDecoder, MalformedPackedDibsRefused)
{
    for (const Malformed &c : malformed_dibs()) {
        SCOPED_TRACE(c.name);
        // The error itself is compared, so an input refused for a different reason fails the test
        // too.
        EXPECT_EQ(gdi::images::decode_packed_dib(c.bytes).error(), c.error);
    }
}

TEST(DibDecoder, MalformedFilesRefused)
{
    // This file is 14 + 40 + 4 = 58 bytes long, with its bits at 54.
    Dib good{info(1, 1, 24), {}, {}, {1, 2, 3, 0}};
    Bytes bad_signature = good.file();
    bad_signature[0] = 'X';
    Bytes offset_in_headers = good.file();
    // Bytes 10 to 13 hold bfOffBits, lowest byte first. 20 points into the info header, 0xff gives
    // 255, past the 58 bytes, and 0xff in byte 13 makes an offset near the top of the 32-bit
    // range, where adding a length could wrap.
    offset_in_headers[10] = 20;
    Bytes offset_past_end = good.file();
    offset_past_end[10] = 0xff;
    Bytes offset_huge = good.file();
    offset_huge[13] = 0xff;
    std::vector<Malformed> cases{
        {"file_header_cut", cut(good.file(), 10), ImageError::truncated},
        {"bad_signature", bad_signature, ImageError::not_a_bitmap},
        {"offset_in_headers", offset_in_headers, ImageError::bad_offset},
        {"offset_past_end", offset_past_end, ImageError::bad_offset},
        {"offset_huge", offset_huge, ImageError::bad_offset},
        {"bits_cut", cut(good.file(), good.file().size() - 1), ImageError::truncated},
    };
    for (const Malformed &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdi::images::decode_bmp_file(c.bytes).error(), c.error);
    }
}

TEST(IconDirectory, MalformedIconsRefused)
{
    Bytes image = icon_image(2, 2, {0, 0, 0, 0}, {true, true, true, true});
    Bytes good = icon_file({{2, 2, 32, image}});
    Bytes cursor = good;
    // The directory's type is at byte 2 and its count at byte 4.
    cursor[2] = gdi::images::cursor_resource_type;
    Bytes no_entries = cut(good, 6);
    no_entries[4] = 0;
    Bytes offset_past_end = good;
    // The only entry starts at byte 6, so its image offset is at 18 and its length at 14 to 17.
    // The offset becomes 255 in a file of 86 bytes; the length gets 0x10 in its top byte, far
    // beyond the end.
    offset_past_end[18] = 0xff;
    Bytes length_past_end = good;
    length_past_end[17] = 0x10;
    Bytes odd_height = image;
    // Byte 8 is the low byte of the header's height, 4 for a 2 x 2 icon. 3 cannot be halved into
    // colour and mask rows.
    odd_height[8] = 3;
    std::vector<Malformed> directories{
        {"directory_cut", cut(good, 4), ImageError::truncated},
        {"entries_cut", cut(good, 12), ImageError::truncated},
        {"cursor_type", cursor, ImageError::not_a_bitmap},
        {"no_entries", no_entries, ImageError::no_entry},
        {"offset_past_end", offset_past_end, ImageError::bad_offset},
        {"length_past_end", length_past_end, ImageError::bad_offset},
    };
    for (const Malformed &c : directories) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdi::images::read_icon_file_directory(c.bytes).error(), c.error);
    }
    EXPECT_EQ(gdi::images::decode_icon_image(odd_height).error(), ImageError::bad_header);
    // The missing byte belongs to the last mask row, so the colour rows are whole and the mask's
    // length has to be checked as well.
    EXPECT_EQ(gdi::images::decode_icon_image(cut(image, image.size() - 1)).error(), ImageError::truncated);
}

} // namespace
