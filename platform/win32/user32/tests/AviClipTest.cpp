// The AVI reader on the clips the tests carry (data/make_clips.py draws them): their sizes,
// pace and frames, run-length frames painting over the ones before, and damaged copies
// refused for the fault in them.
#include "win32/comctl32/AviClip.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace user32_test {
namespace {

using win32::ui::avi::ClipError;
using win32::ui::avi::FramePainter;
using win32::ui::avi::read_clip;

// Null as the module looks in the running program itself, so the clips have to be linked into the
// test executable. EXPECT is used because ASSERT needs a function returning void. A missing
// resource therefore reports a failure and gives an empty vector, which read_clip refuses.
std::vector<BYTE> clip_resource(int id)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "AVI");
    EXPECT_NE(found, nullptr);
    if (!found)
        return {};
    auto *data = static_cast<const BYTE *>(LockResource(LoadResource(nullptr, found)));
    // The bytes are copied out because resource memory is read-only and several tests overwrite
    // fields before reading the clip.
    return std::vector<BYTE>(data, data + SizeofResource(nullptr, found));
}

std::vector<BYTE> sweep() { return clip_resource(1); }
std::vector<BYTE> colours() { return clip_resource(2); }

// Where a chunk's four-character code first lies in the bytes, and the n-th time.
std::size_t offset_of(const std::vector<BYTE> &bytes, const char *code, int occurrence = 0)
{
    // The count starts at zero, so occurrence 1 is the second match. After a match that is not the
    // wanted one, the search resumes one byte further on, or it would find the same match again. A
    // code that is not there records a failure and gives bytes.size(), which must not be used as
    // an index.
    auto at = bytes.begin();
    for (int seen = 0;; ++seen, ++at) {
        at = std::search(at, bytes.end(), code, code + 4);
        EXPECT_NE(at, bytes.end()) << code;
        if (at == bytes.end() || seen == occurrence)
            return static_cast<std::size_t>(at - bytes.begin());
    }
}

// Value decides how many bytes are overwritten, so callers name it: put<WORD> changes two bytes
// and leaves the next field alone, where a bare int would change four. memcpy is used since a
// field may lie at any alignment. The caller must leave sizeof value bytes after the offset, as
// nothing here checks it.
template <class Value>
void put(std::vector<BYTE> &bytes, std::size_t at, Value value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// RGBQUAD's members run blue, green, red, reserved, so red is the one with 255 in third place.
constexpr RGBQUAD teal{128, 128, 0, 0};
constexpr RGBQUAD red{0, 0, 255, 0};
constexpr RGBQUAD blue{255, 0, 0, 0};

// rgbReserved is left out, since it carries no colour.
bool same(RGBQUAD left, RGBQUAD right)
{
    return left.rgbRed == right.rgbRed && left.rgbGreen == right.rgbGreen && left.rgbBlue == right.rgbBlue;
}

// The painter's rows are taken as top-down with no padding between them: in a clip 20 wide, (3, 2)
// is entry 43. Neither coordinate is checked.
RGBQUAD pixel(const FramePainter &painter, LONG width, LONG x, LONG y)
{
    return painter.pixels()[static_cast<std::size_t>(y * width + x)];
}

TEST(AviClip, GoodClipsGiveTheirSizePaceAndFrames)
{
    std::vector<BYTE> bytes = sweep();
    auto clip = read_clip(bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width, 20);
    EXPECT_EQ(clip->height, 8);
    EXPECT_EQ(clip->frame_microseconds, 100'000u);
    EXPECT_EQ(clip->frames.size(), 4u);
    EXPECT_EQ(clip->compression, 1u); // BI_RLE8

    std::vector<BYTE> plain = colours();
    auto colour_clip = read_clip(plain);
    ASSERT_TRUE(colour_clip);
    EXPECT_EQ(colour_clip->width, 8);
    EXPECT_EQ(colour_clip->height, 4);
    EXPECT_EQ(colour_clip->frame_microseconds, 50'000u);
    EXPECT_EQ(colour_clip->frames.size(), 3u);
    FramePainter painter(*colour_clip);
    // Red, green and blue in RGBQUAD order; every pixel of a frame has that frame's one colour.
    const RGBQUAD expected[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    for (std::size_t frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(painter.show(frame));
        for (const RGBQUAD &each : painter.pixels())
            ASSERT_TRUE(same(each, expected[frame])) << "frame " << frame;
    }
}

// Each delta frame paints only the bar's old and new place; the rest must stay from before.
// The first frame's bar is blue in the top row only, so rows read upside down would show.
TEST(AviClip, RunLengthFramesPaintOverTheFrameBefore)
{
    std::vector<BYTE> bytes = sweep();
    auto clip = read_clip(bytes);
    ASSERT_TRUE(clip);
    FramePainter painter(*clip);
    // Going on from 3 to 1 and then 0 tests stepping back. Frame 1 touches just columns 4 to 11,
    // so painting it straight over frame 3 would leave that frame's bar standing at 16 to 19; the
    // painter has to build the picture up again from an earlier frame.
    for (std::size_t frame : {0u, 1u, 2u, 3u, 1u, 0u}) {
        ASSERT_TRUE(painter.show(frame)) << frame;
        EXPECT_EQ(painter.shown(), frame);
        for (LONG y : {0L, 3L, 7L})
            for (LONG x = 0; x < 20; ++x) {
                // The bar is four columns wide and moves by its own width: frame 0 has it at
                // columns 4 to 7 (x / 4 is 1), frame 3 at 16 to 19 (x / 4 is 4).
                bool in_bar = x / 4 == static_cast<LONG>(frame) + 1;
                RGBQUAD bar = frame == 0 && y == 0 ? blue : red;
                EXPECT_TRUE(same(pixel(painter, 20, x, y), in_bar ? bar : teal))
                    << "frame " << frame << " at " << x << "," << y;
            }
    }
    // The four frames are numbered 0 to 3, so 4 is the first number past the end.
    EXPECT_FALSE(painter.show(4));
}

// The frames ffmpeg decodes from a clip file, as 24-bit RGB rows top-down, one frame after another.
std::vector<BYTE> ffmpeg_frames(const std::string &file)
{
    // Raw video has no header or row padding, so the output is three bytes a pixel and nothing
    // else. Error output is dropped; a failure shows in the exit status instead.
    std::string command = "ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::vector<BYTE> bytes;
    BYTE block[4096];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, pipe)) > 0;)
        bytes.insert(bytes.end(), block, block + read);
    // A decoder that exits with an error yields nothing, even if it wrote some frames first, so
    // the caller's size check fails instead of comparing part of a clip.
    return pclose(pipe) == 0 ? bytes : std::vector<BYTE>{};
}

// ffmpeg reads the clips as the reader does: a decoder of its own judges both the files and us.
TEST(AviClip, FramesMatchWhatFfmpegDecodes)
{
    for (auto [id, name] : {std::pair{1, "Sweep.avi"}, std::pair{2, "Colours.avi"}}) {
        std::vector<BYTE> bytes = clip_resource(id);
        auto clip = read_clip(bytes);
        ASSERT_TRUE(clip) << name;
        std::vector<BYTE> decoded = ffmpeg_frames(std::string(KORVANA_CLIP_FOLDER) + "/" + name);
        // For the sweep this is 20 * 8 * 3 = 480 bytes, so its four frames must decode to 1920.
        auto frame_bytes = static_cast<std::size_t>(clip->width * clip->height * 3);
        // This has to come before the loop, which reads the decoded bytes by computed offsets
        // without checking them.
        ASSERT_EQ(decoded.size(), frame_bytes * clip->frames.size()) << name << ": is ffmpeg installed?";
        FramePainter painter(*clip);
        for (std::size_t frame = 0; frame < clip->frames.size(); ++frame) {
            ASSERT_TRUE(painter.show(frame));
            const BYTE *expected = decoded.data() + frame * frame_bytes;
            // Differing pixels are counted so that a wrong frame gives one failure with a number,
            // not one for each pixel.
            std::size_t differing = 0;
            for (std::size_t at = 0; at < painter.pixels().size(); ++at) {
                const RGBQUAD &ours = painter.pixels()[at];
                // ffmpeg's bytes run red, green, blue, while RGBQUAD starts with blue, so the
                // members are compared by name and not as memory.
                differing += ours.rgbRed != expected[3 * at] || ours.rgbGreen != expected[3 * at + 1] ||
                             ours.rgbBlue != expected[3 * at + 2];
            }
            EXPECT_EQ(differing, 0u) << name << " frame " << frame;
        }
    }
}

// Tries each prefix from no bytes at all up to one byte short of the whole clip. The sizes written
// inside the file keep their full values, so they promise more than the copy holds.
TEST(AviClip, EveryCutShortCopyIsRefused)
{
    std::vector<BYTE> bytes = sweep();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_FALSE(read_clip(cut)) << length;
    }
}

TEST(AviClip, DamagedFieldsAreRefusedForWhatIsWrong)
{
    const std::vector<BYTE> good = sweep();
    // Adding 8 steps over the chunk's code and its four-byte size. From there the damage below
    // uses the header's own layout: width at 4, height at 8, planes at 12, bits per pixel at 14,
    // compression at 16 and palette entries at 32.
    std::size_t format = offset_of(good, "strf") + 8; // the BITMAPINFOHEADER
    // The stream header begins with the stream's type, which is what the audio case overwrites.
    std::size_t stream = offset_of(good, "strh") + 8;
    struct Case {
        const char *damage;
        // std::function lets lambdas with and without captures share one array.
        std::function<void(std::vector<BYTE> &)> apply;
        ClipError expected;
    } cases[] = {
        {"no RIFF", [](auto &b) { b[0] = 'X'; }, ClipError::not_avi},
        {"another form", [](auto &b) { b[8] = 'W'; }, ClipError::not_avi},
        {"RIFF size past the end", [](auto &b) { put<DWORD>(b, 4, 0x7FFFFFFF); }, ClipError::truncated},
        {"RIFF size short of its form", [](auto &b) { put<DWORD>(b, 4, 1); }, ClipError::truncated},
        {"header list past its form", [&](auto &b) { put<DWORD>(b, offset_of(b, "LIST") + 4, 0x10000); },
         ClipError::truncated},
        {"no main header", [&](auto &b) { b[offset_of(b, "avih")] = 'x'; }, ClipError::no_video},
        {"an audio stream only", [&](auto &b) { std::memcpy(b.data() + stream, "auds", 4); }, ClipError::no_video},
        {"no frames", [&](auto &b) {
             // A renamed code no longer matches, so asking for occurrence 0 four times renames the
             // first four chunks in turn, one for each frame.
             for (int i = 0; i < 4; ++i)
                 b[offset_of(b, "00dc", 0) + 2] = 'x';
         },
         ClipError::no_video},
        {"two planes", [&](auto &b) { put<WORD>(b, format + 12, 2); }, ClipError::bad_header},
        {"no width", [&](auto &b) { put<LONG>(b, format + 4, 0); }, ClipError::bad_header},
        {"a palette larger than 256", [&](auto &b) { put<DWORD>(b, format + 32, 257); }, ClipError::bad_header},
        {"an info header longer than its chunk", [&](auto &b) { put<DWORD>(b, format, 4000); }, ClipError::bad_header},
        {"4-bit frames", [&](auto &b) { put<WORD>(b, format + 14, 4); }, ClipError::unsupported},
        {"RLE4 frames", [&](auto &b) { put<DWORD>(b, format + 16, 2); }, ClipError::unsupported},
        {"top-down run-length frames", [&](auto &b) { put<LONG>(b, format + 8, -8); }, ClipError::unsupported},
        {"a huge frame", [&](auto &b) { put<LONG>(b, format + 4, 100000); }, ClipError::too_large},
    };
    for (const Case &one : cases) {
        // Each case starts from a fresh copy, so one damage cannot hide behind another.
        std::vector<BYTE> bytes = good;
        one.apply(bytes);
        auto clip = read_clip(bytes);
        ASSERT_FALSE(clip) << one.damage;
        EXPECT_EQ(clip.error(), one.expected) << one.damage;
    }
}

TEST(AviClip, BrokenFrameCodesFailThatFrameAlone)
{
    std::vector<BYTE> bytes = sweep();
    // The second frame's first code, a delta, made an absolute run of 255 that runs out of the bits.
    std::size_t second = offset_of(bytes, "00dc", 1) + 8;
    // The code's leading zero byte stays and marks an escape; the byte after it says which one.
    // 255 there means that 255 literal pixels follow, more than the chunk has.
    bytes[second + 1] = 0xFF;
    auto clip = read_clip(bytes);
    ASSERT_TRUE(clip);
    FramePainter painter(*clip);
    EXPECT_TRUE(painter.show(0));
    // Frame 2 is asked for although frame 1 is the damaged one: getting from 0 to 2 leads through
    // 1, so its fault surfaces here. read_clip accepted the clip, so frame codes are first judged
    // when painted.
    auto failed = painter.show(2);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), ClipError::bad_frame);
    // Frame 0 can be shown again, so a failed frame does not leave the painter unusable.
    EXPECT_TRUE(painter.show(0));
}

TEST(AviClip, UncompressedFramesShorterThanTheirRowsFail)
{
    std::vector<BYTE> bytes = colours();
    // The uncompressed frames are in chunks named 00db, not 00dc as in the sweep. The chunk's size
    // field follows its code, four bytes on.
    std::size_t first = offset_of(bytes, "00db", 0);
    // One byte short of four rows of eight; with its pad byte the chunks still line up.
    put<DWORD>(bytes, first + 4, 31);
    auto clip = read_clip(bytes);
    ASSERT_TRUE(clip);
    FramePainter painter(*clip);
    auto failed = painter.show(0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), ClipError::bad_frame);
}

} // namespace
} // namespace user32_test
