#include "crypto/Cipher.h"
#include "crypto/CipherLayers.h"
#include "crypto/Modes.h"
#include "crypto/Words.h"

// The whitening pair repeats across the block: W0 W1 for 8 bytes, W0 W1 W0 W1 for 16.
static void SpreadWhitening(const uint32_t *Whitening, uint32_t *Spread)
{
    for (int i = 0; i < MAX_CIPHER_BLOCK_WORDS; i++)
        Spread[i] = Whitening[i & 1];
}

void EncryptBufferCbc(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedule, const uint32_t *Iv,
                      const uint32_t *Whitening, int ChainId, uint32_t CipherId)
{
    CipherLayers Layers;
    CollectCipherLayers(Schedule, ChainId, CipherId, &Layers);
    if (Layers.Count == 0)
        return;

    const uint32_t Words = Layers.BlockSize / 4;
    uint32_t Chaining[MAX_CIPHER_BLOCK_WORDS];
    uint32_t White[MAX_CIPHER_BLOCK_WORDS];
    SpreadWhitening(Whitening, White);
    for (uint32_t i = 0; i < Words; i++)
        Chaining[i] = Iv[i];

    for (uint32_t Left = Length / Layers.BlockSize; Left > 0; Left--, Buffer += Layers.BlockSize) {
        for (uint32_t i = 0; i < Words; i++)
            StoreLe32(Buffer + 4 * i, LoadLe32(Buffer + 4 * i) ^ Chaining[i]);
        for (uint32_t l = 0; l < Layers.Count; l++)
            EncipherBlock(Layers.Ids[l], Buffer, Layers.Schedules[l]);
        for (uint32_t i = 0; i < Words; i++) {
            Chaining[i] = LoadLe32(Buffer + 4 * i);
            StoreLe32(Buffer + 4 * i, Chaining[i] ^ White[i]);
        }
    }
}

#ifndef KORV_PROGRAM_BUILD
void DecryptBufferCbc(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedule, const uint32_t *Iv,
                      const uint32_t *Whitening, int ChainId, uint32_t CipherId)
{
    CipherLayers Layers;
    CollectCipherLayers(Schedule, ChainId, CipherId, &Layers);
    if (Layers.Count == 0)
        return;

    const uint32_t Words = Layers.BlockSize / 4;
    uint32_t Chaining[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Next[MAX_CIPHER_BLOCK_WORDS];
    uint32_t White[MAX_CIPHER_BLOCK_WORDS];
    SpreadWhitening(Whitening, White);
    for (uint32_t i = 0; i < Words; i++)
        Chaining[i] = Iv[i];

    for (uint32_t Left = Length / Layers.BlockSize; Left > 0; Left--, Buffer += Layers.BlockSize) {
        for (uint32_t i = 0; i < Words; i++) {
            Next[i] = LoadLe32(Buffer + 4 * i) ^ White[i];
            StoreLe32(Buffer + 4 * i, Next[i]);
        }
        for (uint32_t l = Layers.Count; l-- > 0;)
            DecipherBlock(Layers.Ids[l], Buffer, Layers.Schedules[l]);
        for (uint32_t i = 0; i < Words; i++) {
            StoreLe32(Buffer + 4 * i, LoadLe32(Buffer + 4 * i) ^ Chaining[i]);
            Chaining[i] = Next[i];
        }
    }
}
#endif
