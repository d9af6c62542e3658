// The list kit's column state as the profile keeps it: a header, then one record a column by
// index. The checksum covers every byte after it, so a block cut short or written over is
// known as damaged.
#pragma once

#include <windows.h>

#include <cstddef>

namespace mfc::kit {

constexpr DWORD state_magic = 0x5453494C; // "LIST"
constexpr WORD state_version = 1;
// No column is this wide; a width beyond it is damage.
constexpr LONG widest_column = 0x7FFF;

#pragma pack(push, 1)
struct StateHeader {
    DWORD magic;
    DWORD checksum;
    WORD version;
    WORD columns;
    LONG sort_column;
    BYTE ascending;
    BYTE reserved[3];
};
struct StateColumn {
    LONG order; // the column's place from the left
    LONG width; // its width when shown
    BYTE visible;
    BYTE reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(StateHeader) == 20 && offsetof(StateHeader, checksum) == 4 &&
              offsetof(StateHeader, version) == 8 && offsetof(StateHeader, sort_column) == 12 &&
              offsetof(StateHeader, ascending) == 16);
static_assert(sizeof(StateColumn) == 12 && offsetof(StateColumn, width) == 4 && offsetof(StateColumn, visible) == 8);

constexpr std::size_t checksum_start = offsetof(StateHeader, version);

// FNV-1a over the bytes.
inline DWORD state_checksum(const BYTE *bytes, std::size_t count)
{
    DWORD hash = 2166136261u;
    for (std::size_t at = 0; at < count; ++at)
        hash = (hash ^ bytes[at]) * 16777619u;
    return hash;
}

} // namespace mfc::kit
