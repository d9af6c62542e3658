// The plain content the test volumes carry in data sector k.
#pragma once

#include <cstdint>

inline void SectorPattern(uint64_t SectorNumber, uint8_t *Sector)
{
    for (int i = 0; i < 512; i++)
        Sector[i] = static_cast<uint8_t>(SectorNumber * 131 + i * 7 + (SectorNumber >> 8));
}
