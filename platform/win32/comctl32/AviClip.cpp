/*
 * Reads an AVI file held in memory and turns its video frames into top-down 32-bit pixels.
 * read_clip checks the outer RIFF header and walks the nested lists, each level through
 * for_each_chunk, collecting what it meets in a Parsed; checked_clip then decides whether the
 * result can be shown. Frames are not copied: they are spans into the caller's bytes, which must
 * outlive the clip. FramePainter applies frames in order, because a frame may hold only what
 * changed, so stepping back means starting again from frame 0.
 */
#include "win32/comctl32/AviClip.h"

#include "win32/comctl32/AviRecords.h"
#include "win32/gdi32/images/DibDecoder.h"
#include "win32/gdi32/images/ImageRecords.h"
#include "win32/gdi32/images/RunLength.h"

#include <cstring>
#include <functional>
#include <optional>

namespace win32::ui::avi {
namespace {

// Each side is held to this, and the area has a limit of its own in checked_clip.
constexpr LONG largest_side = 4096;
constexpr std::size_t palette_entries = 256;

using Visit = std::function<ClipResult<void>(DWORD id, std::span<const BYTE> data)>;

// Copies the record out, as chunk data may lie at any alignment. Too few bytes give nullopt, so a
// caller may only dereference the result after checking the size itself.
template <class Record>
std::optional<Record> read_record(std::span<const BYTE> bytes)
{
    if (bytes.size() < sizeof(Record))
        return std::nullopt;
    Record record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// Each chunk of a list body in turn; a list's data starts with its form code.
ClipResult<void> for_each_chunk(std::span<const BYTE> body, const Visit &visit)
{
    std::size_t at = 0;
    // at never passes the end of the body, so the subtraction cannot wrap. Leftover bytes too few
    // for a header end the walk without an error.
    while (body.size() - at >= sizeof(ChunkHeader)) {
        auto header = *read_record<ChunkHeader>(body.subspan(at));
        at += sizeof(ChunkHeader);
        // Compared with what remains and not by adding to at, so a huge size cannot overflow its
        // way past the test.
        if (header.size > body.size() - at)
            return platform::fail(ClipError::truncated);
        PLATFORM_TRY(visit(header.id, body.subspan(at, header.size)));
        // Chunks start on even offsets: a size of 5 moves on by 6.
        at += header.size + (header.size & 1);
        if (at > body.size())
            at = body.size(); // a last chunk's pad byte may be missing
    }
    return {};
}

std::optional<DWORD> list_form(DWORD id, std::span<const BYTE> data)
{
    // Anything but a list gives nullopt, which equals no form code, so callers can compare the
    // result directly.
    if (id != list_id || data.size() < sizeof(DWORD))
        return std::nullopt;
    return read_record<DWORD>(data);
}

// What the walk has met so far. An empty optional means its chunk has not turned up, and the
// frames are spans into the file's bytes.
struct Parsed {
    std::optional<MainHeader> main;
    std::optional<StreamHeader> video;
    std::optional<BITMAPINFOHEADER> format;
    std::vector<RGBQUAD> palette;
    int video_number = -1; // the video stream's number among the streams
    std::vector<std::span<const BYTE>> frames;
};

ClipResult<void> read_format(Parsed &parsed, std::span<const BYTE> data)
{
    auto format = read_record<BITMAPINFOHEADER>(data);
    // The size the header claims must cover the plain header and stay inside the chunk, because
    // the colour table is taken from right behind it.
    if (!format || format->biSize < sizeof(BITMAPINFOHEADER) || format->biSize > data.size())
        return platform::fail(ClipError::bad_header);
    parsed.format = format;
    if (format->biBitCount != 8)
        return {};
    // Zero colours used means the full 256.
    std::size_t colours = format->biClrUsed ? format->biClrUsed : palette_entries;
    std::span<const BYTE> table = data.subspan(format->biSize);
    if (colours > palette_entries || table.size() < colours * sizeof(RGBQUAD))
        return platform::fail(ClipError::bad_header);
    // Always the full 256 entries, so any index byte finds one. If a file gives 16 colours,
    // entries 16 to 255 stay black.
    parsed.palette.resize(palette_entries);
    std::memcpy(parsed.palette.data(), table.data(), colours * sizeof(RGBQUAD));
    return {};
}

ClipResult<void> read_stream_list(Parsed &parsed, std::span<const BYTE> body, int number)
{
    // Kept across the visits, since the format chunk means something only after its stream's
    // header has said what kind of stream it is.
    std::optional<StreamHeader> header;
    return for_each_chunk(body, [&](DWORD id, std::span<const BYTE> data) -> ClipResult<void> {
        if (id == stream_header_id) {
            header = read_record<StreamHeader>(data);
            if (!header)
                return platform::fail(ClipError::truncated);
            // The first video stream is taken; a later one finds the number already set and is
            // passed over, format included.
            if (header->type == video_stream && parsed.video_number < 0) {
                parsed.video = header;
                parsed.video_number = number;
            }
        } else if (id == stream_format_id && header && parsed.video_number == number) {
            return read_format(parsed, data);
        }
        return {};
    });
}

ClipResult<void> read_header_list(Parsed &parsed, std::span<const BYTE> body)
{
    int streams = 0;
    return for_each_chunk(body, [&](DWORD id, std::span<const BYTE> data) -> ClipResult<void> {
        if (id == main_header_id) {
            parsed.main = read_record<MainHeader>(data);
            if (!parsed.main)
                return platform::fail(ClipError::truncated);
        } else if (list_form(id, data) == stream_list) {
            // Every stream list is counted, sound as well, because frame chunks carry these
            // numbers. With sound first and video second the video is number 1.
            return read_stream_list(parsed, data.subspan(sizeof(DWORD)), streams++);
        }
        return {};
    });
}

// A frame chunk's code: the stream's two digits, then "db" or "dc".
std::optional<int> frame_stream(DWORD id)
{
    // The code was read as a little-endian number, so its first character is the lowest byte.
    // "01dc" gives the digits 0 and 1, the kind "dc", and so stream 1.
    char digits[2] = {static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF)};
    auto kind = static_cast<WORD>(id >> 16);
    if (kind != uncompressed_frame && kind != compressed_frame)
        return std::nullopt;
    if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9')
        return std::nullopt;
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// Frames may be grouped in "rec " lists, one level deep.
ClipResult<void> read_movie_list(Parsed &parsed, std::span<const BYTE> body, bool in_record = false)
{
    return for_each_chunk(body, [&](DWORD id, std::span<const BYTE> data) -> ClipResult<void> {
        // in_record keeps the nesting to one level: a list within a record is not entered, so a
        // file cannot drive the recursion deeper.
        if (!in_record && list_form(id, data) == record_list)
            return read_movie_list(parsed, data.subspan(sizeof(DWORD)), true);
        // Chunks that are no frames give nullopt, which never equals the stream's number; sound
        // and other streams differ from it.
        if (frame_stream(id) == parsed.video_number)
            parsed.frames.push_back(data);
        return {};
    });
}

ClipResult<void> read_form(Parsed &parsed, std::span<const BYTE> body)
{
    return for_each_chunk(body, [&](DWORD id, std::span<const BYTE> data) -> ClipResult<void> {
        auto form = list_form(id, data);
        if (form == header_list)
            return read_header_list(parsed, data.subspan(sizeof(DWORD)));
        if (form == movie_list) {
            // Frames are chosen by the video stream's number, so the header list has to come
            // before the movie list.
            if (parsed.video_number < 0)
                return platform::fail(ClipError::no_video);
            return read_movie_list(parsed, data.subspan(sizeof(DWORD)));
        }
        return {};
    });
}

std::size_t stride_of(LONG width, WORD bit_count)
{
    // Rows are padded to whole 32-bit units. A 24-bit row of 5 pixels has 120 bits and takes (120
    // + 31) / 32 * 4 = 16 bytes, the last one padding.
    return (static_cast<std::size_t>(width) * bit_count + 31) / 32 * 4;
}

ClipResult<Clip> checked_clip(const Parsed &parsed)
{
    // Every piece must have been met, and one frame at least: the player counts on frames.size() -
    // 1.
    if (!parsed.main || !parsed.video || !parsed.format || parsed.frames.empty())
        return platform::fail(ClipError::no_video);
    const BITMAPINFOHEADER &format = *parsed.format;
    if (format.biPlanes != 1 || format.biWidth <= 0 || format.biHeight == 0)
        return platform::fail(ClipError::bad_header);
    LONG height = format.biHeight < 0 ? -format.biHeight : format.biHeight;
    // The sides are widened before multiplying, so the area cannot overflow a LONG.
    if (format.biWidth > largest_side || height > largest_side ||
        static_cast<std::size_t>(format.biWidth) * static_cast<std::size_t>(height) > gdi::images::largest_area)
        return platform::fail(ClipError::too_large);
    // What FramePainter can decode: 8-bit plain or run-length, and 24-bit plain.
    bool eight_bit = format.biBitCount == 8 && (format.biCompression == BI_RGB ||
                                                format.biCompression == gdi::images::compression_rle8);
    bool true_colour = format.biBitCount == 24 && format.biCompression == BI_RGB;
    // Run-length bits are always bottom-up.
    if (!(eight_bit || true_colour) || (format.biHeight < 0 && format.biCompression != BI_RGB))
        return platform::fail(ClipError::unsupported);
    Clip clip;
    clip.width = format.biWidth;
    clip.height = format.biHeight; // negative: top-down rows
    clip.bit_count = format.biBitCount;
    clip.compression = format.biCompression;
    clip.palette = parsed.palette;
    clip.frames = parsed.frames;
    clip.frame_microseconds = parsed.main->micro_seconds_per_frame;
    // Without a frame time in the main header, the stream's own rate gives it: scale 1 and rate 25
    // make 40000 microseconds. The product is taken in 64 bits. If the rate is 0 as well, the time
    // stays 0.
    if (clip.frame_microseconds == 0 && parsed.video->rate != 0)
        clip.frame_microseconds = static_cast<DWORD>(1'000'000ULL * parsed.video->scale / parsed.video->rate);
    return clip;
}

} // namespace

ClipResult<Clip> read_clip(std::span<const BYTE> bytes)
{
    auto header = read_record<ChunkHeader>(bytes);
    // The size test also covers the form code, which is why the next read can be dereferenced
    // unchecked.
    if (!header || header->id != riff_id || bytes.size() < sizeof(ChunkHeader) + sizeof(DWORD))
        return platform::fail(ClipError::not_avi);
    std::span<const BYTE> data = bytes.subspan(sizeof(ChunkHeader));
    if (*read_record<DWORD>(data) != avi_form)
        return platform::fail(ClipError::not_avi);
    // Bytes after the RIFF chunk are allowed and ignored. The size includes the form code, so one
    // below four would wrap in the subtraction that follows.
    if (header->size > data.size() || header->size < sizeof(DWORD))
        return platform::fail(ClipError::truncated);
    Parsed parsed;
    PLATFORM_TRY(read_form(parsed, data.subspan(sizeof(DWORD), header->size - sizeof(DWORD))));
    return checked_clip(parsed);
}

FramePainter::FramePainter(const Clip &clip) : clip_(clip)
{
    auto area = static_cast<std::size_t>(clip.width) * static_cast<std::size_t>(clip.height < 0 ? -clip.height : clip.height);
    // Only run-length clips use the indexes; they hold the palette index of each pixel as the last
    // frame left it.
    indexes_.assign(area, 0);
    pixels_.assign(area, RGBQUAD{});
}

ClipResult<void> FramePainter::show(std::size_t frame)
{
    if (frame >= clip_.frames.size())
        return platform::fail(ClipError::bad_frame);
    // From frame 7, asking for 9 applies 8 and 9, asking for 7 applies nothing, and asking for 3
    // starts over and applies 0 to 3.
    if (!started_ || frame < shown_) {
        // Run-length frames are drawn over the indexes before them, so a fresh start must not see
        // those of a later frame.
        indexes_.assign(indexes_.size(), 0);
        PLATFORM_TRY(apply(0));
        started_ = true;
        shown_ = 0;
    }
    while (shown_ < frame) {
        PLATFORM_TRY(apply(shown_ + 1));
        // Moves on only after the frame has been applied, so it names a frame that was reached.
        ++shown_;
    }
    return {};
}

ClipResult<void> FramePainter::apply(std::size_t frame)
{
    std::span<const BYTE> bits = clip_.frames[frame];
    LONG height = clip_.height < 0 ? -clip_.height : clip_.height;
    // An empty chunk repeats the frame before, as encoders write for frames that did not change.
    if (bits.empty())
        return {};
    if (clip_.compression == gdi::images::compression_rle8) {
        // Pixels the run-length data skips keep the index they had, which is why the previous
        // indexes are handed in and the result taken back.
        auto rows = gdi::images::expand_run_length_over(bits, clip_.width, height, std::move(indexes_));
        if (!rows)
            return platform::fail(ClipError::bad_frame);
        indexes_ = std::move(*rows);
        paint_indexes();
        return {};
    }
    std::size_t stride = stride_of(clip_.width, clip_.bit_count);
    // A plain frame must hold every row, padding included; bytes beyond that are ignored.
    if (bits.size() < stride * static_cast<std::size_t>(height))
        return platform::fail(ClipError::bad_frame);
    for (LONG y = 0; y < height; ++y) {
        // Bottom-up rows unless the height says otherwise.
        LONG source_row = clip_.height < 0 ? y : height - 1 - y;
        // The stride steps over the padding at the end of each row, which the width alone would
        // miss.
        const BYTE *row = bits.data() + static_cast<std::size_t>(source_row) * stride;
        for (LONG x = 0; x < clip_.width; ++x) {
            RGBQUAD &pixel = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(clip_.width) + static_cast<std::size_t>(x)];
            // 24-bit pixels are stored blue, green, red, the same order as RGBQUAD's fields.
            if (clip_.bit_count == 8)
                pixel = clip_.palette[row[x]];
            else
                pixel = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
        }
    }
    return {};
}

void FramePainter::paint_indexes()
{
    // Used without taking the absolute value: checked_clip refuses run-length clips with a
    // negative height, and no others come here.
    LONG height = clip_.height;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < clip_.width; ++x) {
            // The indexes run bottom-up and the pixels top-down. With a height of 3, pixel row 0
            // is taken from index row 2.
            std::size_t source = static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(clip_.width) + static_cast<std::size_t>(x);
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(clip_.width) + static_cast<std::size_t>(x)] =
                clip_.palette[indexes_[source]];
        }
}

} // namespace win32::ui::avi
