// Little-endian and big-endian word access on byte buffers.
#pragma once

#include <cstdint>
#include <cstring>

// Reads and writes integers in a fixed byte order whatever the host's own. The little-endian pair
// uses memcpy, so p needs no alignment, and swaps on big-endian hosts; the big-endian functions
// work by shifts and need no such check.
inline uint32_t LoadLe32(const uint8_t *p)
{
    uint32_t w;
    memcpy(&w, p, 4);
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        w = __builtin_bswap32(w);
    return w;
}

inline void StoreLe32(uint8_t *p, uint32_t w)
{
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        w = __builtin_bswap32(w);
    memcpy(p, &w, 4);
}

inline uint32_t LoadBe32(const uint8_t *p)
{
    // Without the casts a byte of 0x80 or more would be shifted into the sign bit of an int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

inline void StoreBe32(uint8_t *p, uint32_t w)
{
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

inline uint16_t LoadBe16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint64_t LoadBe64(const uint8_t *p)
{
    return static_cast<uint64_t>(LoadBe32(p)) << 32 | LoadBe32(p + 4);
}

inline void StoreBe64(uint8_t *p, uint64_t v)
{
    StoreBe32(p, static_cast<uint32_t>(v >> 32));
    StoreBe32(p + 4, static_cast<uint32_t>(v));
}
