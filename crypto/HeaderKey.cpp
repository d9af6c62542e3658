/*
 * Turns a password into a fixed-size key buffer, and an IV seed into the header's IV and whitening
 * words.
 */
#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"
#include "crypto/Words.h"

#include <cstring>

uint32_t CopyPasswordKey(const char *Password, uint8_t *Key)
{
    uint32_t Length = 0;
    while (Length < HEADER_MAX_PASSWORD && Password[Length] != '\0')
        Length++;
    // Clears the full HEADER_MAX_PASSWORD bytes, so Key must have that size; a password of maximum
    // length leaves no terminator.
    memset(Key, 0, HEADER_MAX_PASSWORD);
    memcpy(Key, Password, Length);
    return Length;
}

void GetHeaderIv(const uint8_t *IvSeed, uint32_t *Iv, uint32_t *Whitening)
{
    for (int i = 0; i < MAX_CIPHER_BLOCK_WORDS; i++)
        Iv[i] = LoadLe32(IvSeed + 4 * i);
    // These are the same seed bytes as IV words 2 and 3, which an 8-byte cipher leaves unused.
    Whitening[0] = LoadLe32(IvSeed + 8);
    Whitening[1] = LoadLe32(IvSeed + 12);
}
