/*
 * Lists the images of an icon file or a group icon resource, picks the one that suits a wanted
 * size and depth, and decodes an image. Both public readers share read_directory and differ in the
 * record type and in the function that supplies the image field. closest_entry returns a position
 * in the resulting list; finding the bytes for that entry is left to the caller, who passes them
 * to decode_icon_entry_image.
 */
#include "win32/gdi32/images/IconDirectory.h"

#include "win32/gdi32/images/DibLayout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace gdi::images {
namespace {

constexpr std::array<BYTE, 4> png_signature{0x89, 'P', 'N', 'G'};

LONG side_of(BYTE stored)
{
    // A stored 0 is not an empty side but stands for zero_side_means; values from 1 to 255 are
    // taken as they are.
    return stored == 0 ? zero_side_means : stored;
}

// Old directories leave the bit count 0 and give the number of colours instead.
WORD depth_of(WORD bit_count, BYTE colour_count)
{
    if (bit_count != 0)
        return bit_count;
    // A count of 0 together with no bit count is treated as 8 bits.
    if (colour_count == 0)
        return 8;
    WORD depth = 1;
    // Finds the smallest depth that can number the colours: 2 gives 1, 16 gives 4 and 17 gives 5.
    // The count is a byte, so the loop stops at 8 at the latest.
    while ((1u << depth) < colour_count)
        ++depth;
    return depth;
}

template <typename Record, typename ImageOf>
ImageResult<std::vector<IconEntry>> read_directory(std::span<const BYTE> bytes, ImageOf image_of)
{
    auto directory = read_record<IconDirectory>(bytes, 0);
    if (!directory)
        return platform::fail(ImageError::truncated);
    if (directory->reserved != 0 || directory->type != icon_resource_type)
        return platform::fail(ImageError::not_a_bitmap);
    if (directory->count == 0)
        return platform::fail(ImageError::no_entry);
    std::vector<IconEntry> entries;
    // The count comes from the input, so each record is checked against the end; one missing
    // record refuses the whole directory.
    for (std::size_t i = 0; i < directory->count; ++i) {
        auto record = read_record<Record>(bytes, sizeof(IconDirectory) + i * sizeof(Record));
        if (!record)
            return platform::fail(ImageError::truncated);
        entries.push_back({side_of(record->width), side_of(record->height),
                           depth_of(record->bit_count, record->colour_count), record->bytes_in_resource,
                           image_of(*record)});
    }
    return entries;
}

} // namespace

ImageResult<std::vector<IconEntry>> read_icon_file_directory(std::span<const BYTE> file)
{
    auto entries = PLATFORM_TRY(
        read_directory<IconDirectoryEntry>(file, [](const IconDirectoryEntry &e) { return e.image_offset; }));
    std::size_t headers = sizeof(IconDirectory) + entries.size() * sizeof(IconDirectoryEntry);
    // With one entry the image may start no earlier than 6 + 16 = 22. Comparing the length with
    // what remains after the offset avoids a sum that could wrap.
    for (const IconEntry &entry : entries)
        if (entry.image < headers || entry.image > file.size() || file.size() - entry.image < entry.bytes)
            return platform::fail(ImageError::bad_offset);
    return entries;
}

ImageResult<std::vector<IconEntry>> read_group_icon_directory(std::span<const BYTE> resource)
{
    // The image field is a resource number here, not an offset, so there is no range to check it
    // against.
    return read_directory<GroupIconDirectoryEntry>(resource,
                                                   [](const GroupIconDirectoryEntry &e) { return DWORD{e.id}; });
}

std::size_t closest_entry(std::span<const IconEntry> entries, LONG width, LONG height, WORD depth)
{
    // Tuples compare from left to right, so size outweighs depth. For a wanted depth of 8 at equal
    // size, 4 bits scores (false, 4) and 24 bits (true, 16), so the 4-bit entry wins.
    auto score = [&](const IconEntry &entry) {
        LONG distance = std::abs(entry.width - width) + std::abs(entry.height - height);
        bool deeper = entry.depth > depth;
        int depth_gap = deeper ? entry.depth - depth : depth - entry.depth;
        return std::tuple(distance, deeper, depth_gap);
    };
    // An empty list also yields 0, so callers must have at least one entry before using the
    // result; the directory readers refuse an empty directory.
    std::size_t best = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (score(entries[i]) < score(entries[best]))
            best = i;
    return best;
}

ImageResult<DecodedIconImage> decode_icon_entry_image(std::span<const BYTE> image)
{
    // The length is tested first so that the comparison cannot run past a short image.
    if (image.size() >= png_signature.size() && std::equal(png_signature.begin(), png_signature.end(), image.begin()))
        return platform::fail(ImageError::compressed_icon);
    return decode_icon_image(image);
}

} // namespace gdi::images
