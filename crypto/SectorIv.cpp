#include "crypto/Crc32.h"
#include "crypto/Modes.h"
#include "crypto/Words.h"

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
        Whitening[0] = Crc32Word(t[4]) ^ Crc32Word(t[7]);
        Whitening[1] = Crc32Word(t[5]) ^ Crc32Word(t[6]);
    } else {
        Iv[0] = t[0];
        Iv[1] = t[1];
        Whitening[0] = Crc32Word(t[5]) ^ Crc32Word(t[2]);
        Whitening[1] = Crc32Word(t[4]) ^ Crc32Word(t[3]);
    }
}
