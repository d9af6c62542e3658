#include "crypto/Crc32.h"
#include "crypto/Modes.h"
#include "crypto/Words.h"

// The CRC without its inversions is linear, and the inversions of two CRCs cancel in their xor:
// Crc32Word(A) ^ Crc32Word(B) == ~Crc32Word(A ^ B ^ 0xFFFFFFFF). One CRC per whitening word
// instead of two halves the CRC work of every sector.
static uint32_t XorOfCrcs(uint32_t A, uint32_t B)
{
    return ~Crc32Word(A ^ B ^ 0xFFFFFFFF);
}

void InitSectorIv(const uint8_t *IvSeed, uint64_t SectorNumber, uint32_t BlockSize, uint32_t *Iv,
                  uint32_t *Whitening)
{
    const uint32_t Lo = static_cast<uint32_t>(SectorNumber);
    const uint32_t Hi = static_cast<uint32_t>(SectorNumber >> 32);
    uint32_t t[8];
    for (int i = 0; i < 8; i++)
        t[i] = LoadLe32(IvSeed + 4 * i) ^ ((i & 1) ? Hi : Lo);

    if (BlockSize == 16) {
        for (int i = 0; i < 4; i++)
            Iv[i] = t[i];
        Whitening[0] = XorOfCrcs(t[4], t[7]);
        Whitening[1] = XorOfCrcs(t[5], t[6]);
    } else {
        Iv[0] = t[0];
        Iv[1] = t[1];
        Whitening[0] = XorOfCrcs(t[5], t[2]);
        Whitening[1] = XorOfCrcs(t[4], t[3]);
    }
}
