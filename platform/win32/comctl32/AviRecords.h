// The records of an AVI file this reader needs, as the file lays them out (little-endian,
// packed). Chunks are a four-character code, a 32-bit size and the data, padded to an even size.
#pragma once

#include <windows.h>

#include <cstddef>

namespace win32::ui::avi {

constexpr DWORD four_cc(char a, char b, char c, char d)
{
    return static_cast<DWORD>(static_cast<BYTE>(a)) | static_cast<DWORD>(static_cast<BYTE>(b)) << 8 |
           static_cast<DWORD>(static_cast<BYTE>(c)) << 16 | static_cast<DWORD>(static_cast<BYTE>(d)) << 24;
}

constexpr DWORD riff_id = four_cc('R', 'I', 'F', 'F');
constexpr DWORD list_id = four_cc('L', 'I', 'S', 'T');
constexpr DWORD avi_form = four_cc('A', 'V', 'I', ' ');
constexpr DWORD header_list = four_cc('h', 'd', 'r', 'l');
constexpr DWORD stream_list = four_cc('s', 't', 'r', 'l');
constexpr DWORD movie_list = four_cc('m', 'o', 'v', 'i');
constexpr DWORD record_list = four_cc('r', 'e', 'c', ' ');
constexpr DWORD main_header_id = four_cc('a', 'v', 'i', 'h');
constexpr DWORD stream_header_id = four_cc('s', 't', 'r', 'h');
constexpr DWORD stream_format_id = four_cc('s', 't', 'r', 'f');
constexpr DWORD video_stream = four_cc('v', 'i', 'd', 's');
// A frame chunk's code after its two stream digits: uncompressed or compressed bits.
constexpr WORD uncompressed_frame = 'd' | 'b' << 8;
constexpr WORD compressed_frame = 'd' | 'c' << 8;

#pragma pack(push, 1)
struct ChunkHeader {
    DWORD id;
    DWORD size;
};

struct MainHeader {
    DWORD micro_seconds_per_frame;
    DWORD max_bytes_per_second;
    DWORD padding_granularity;
    DWORD flags;
    DWORD total_frames;
    DWORD initial_frames;
    DWORD streams;
    DWORD suggested_buffer_size;
    DWORD width;
    DWORD height;
    DWORD reserved[4];
};

struct StreamHeader {
    DWORD type;
    DWORD handler;
    DWORD flags;
    WORD priority;
    WORD language;
    DWORD initial_frames;
    DWORD scale;
    DWORD rate;
    DWORD start;
    DWORD length;
    DWORD suggested_buffer_size;
    DWORD quality;
    DWORD sample_size;
    SHORT frame_left, frame_top, frame_right, frame_bottom;
};
#pragma pack(pop)

static_assert(sizeof(ChunkHeader) == 8);
static_assert(sizeof(MainHeader) == 56 && offsetof(MainHeader, total_frames) == 16 && offsetof(MainHeader, width) == 32);
static_assert(sizeof(StreamHeader) == 56 && offsetof(StreamHeader, scale) == 20 && offsetof(StreamHeader, rate) == 24 &&
              offsetof(StreamHeader, frame_left) == 48);

} // namespace win32::ui::avi
