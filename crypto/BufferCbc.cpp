#include "crypto/Aes.h"
#include "crypto/AesNi.h"
#include "crypto/Cipher.h"
#include "crypto/CipherLayers.h"
#include "crypto/Modes.h"
#include "crypto/Words.h"

// The block size is a template argument so that the chaining and whitening words of a block
// stay in registers; this loop is the hot path of every sector.

// Every layer of a chain in turn, or AES alone without the per-block dispatch: a volume of
// one cipher spends most of its time here. On the processor's instructions AES alone runs its
// own CBC loop, which decrypts several blocks at once.
struct EncipherLayers {
    const CipherLayers &Layers;
    void operator()(uint8_t *Block) const
    {
        for (uint32_t l = 0; l < Layers.Count; l++)
            EncipherBlock(Layers.Ids[l], Block, Layers.Schedules[l]);
    }
};

struct EncipherAes {
    const AES_SCHEDULE *Schedule;
    void operator()(uint8_t *Block) const { AesEncryptBlock(Block, Block, Schedule); }
};

static bool IsAesAlone(const CipherLayers &Layers)
{
    return Layers.Count == 1 && Layers.Ids[0] == CIPHER_AES;
}

// The whitening pair repeats across the block: W0 W1 for 8 bytes, W0 W1 W0 W1 for 16.
template <uint32_t Words, typename Encipher>
static void EncryptBlocksCbc(uint8_t *Buffer, uint32_t Blocks, Encipher Transform, const uint32_t *Iv,
                             const uint32_t *Whitening)
{
    uint32_t Chaining[Words];
    for (uint32_t i = 0; i < Words; i++)
        Chaining[i] = Iv[i];

    for (; Blocks > 0; Blocks--, Buffer += 4 * Words) {
        for (uint32_t i = 0; i < Words; i++)
            StoreLe32(Buffer + 4 * i, LoadLe32(Buffer + 4 * i) ^ Chaining[i]);
        Transform(Buffer);
        for (uint32_t i = 0; i < Words; i++) {
            Chaining[i] = LoadLe32(Buffer + 4 * i);
            StoreLe32(Buffer + 4 * i, Chaining[i] ^ Whitening[i & 1]);
        }
    }
}

void EncryptBufferCbc(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedule, const uint32_t *Iv,
                      const uint32_t *Whitening, int ChainId, uint32_t CipherId)
{
    CipherLayers Layers;
    CollectCipherLayers(Schedule, ChainId, CipherId, &Layers);
    const auto *Aes = reinterpret_cast<const AES_SCHEDULE *>(Schedule);
    if (IsAesAlone(Layers) && GetAesCode() == AesCodeInstructions)
        AesNiEncryptCbc(Buffer, Length / 16, Aes, Iv, Whitening);
    else if (IsAesAlone(Layers))
        EncryptBlocksCbc<4>(Buffer, Length / 16, EncipherAes{Aes}, Iv, Whitening);
    else if (Layers.BlockSize == 16)
        EncryptBlocksCbc<4>(Buffer, Length / 16, EncipherLayers{Layers}, Iv, Whitening);
    else if (Layers.BlockSize == 8)
        EncryptBlocksCbc<2>(Buffer, Length / 8, EncipherLayers{Layers}, Iv, Whitening);
}

#ifndef KORV_PROGRAM_BUILD
struct DecipherLayers {
    const CipherLayers &Layers;
    void operator()(uint8_t *Block) const
    {
        for (uint32_t l = Layers.Count; l-- > 0;)
            DecipherBlock(Layers.Ids[l], Block, Layers.Schedules[l]);
    }
};

// The decryption schedule follows the encryption schedule in the AES slot.
struct DecipherAes {
    const AES_SCHEDULE *Schedule;
    void operator()(uint8_t *Block) const { AesDecryptBlock(Block, Block, Schedule + 1); }
};

template <uint32_t Words, typename Decipher>
static void DecryptBlocksCbc(uint8_t *Buffer, uint32_t Blocks, Decipher Transform, const uint32_t *Iv,
                             const uint32_t *Whitening)
{
    uint32_t Chaining[Words];
    uint32_t Next[Words];
    for (uint32_t i = 0; i < Words; i++)
        Chaining[i] = Iv[i];

    for (; Blocks > 0; Blocks--, Buffer += 4 * Words) {
        for (uint32_t i = 0; i < Words; i++) {
            Next[i] = LoadLe32(Buffer + 4 * i) ^ Whitening[i & 1];
            StoreLe32(Buffer + 4 * i, Next[i]);
        }
        Transform(Buffer);
        for (uint32_t i = 0; i < Words; i++) {
            StoreLe32(Buffer + 4 * i, LoadLe32(Buffer + 4 * i) ^ Chaining[i]);
            Chaining[i] = Next[i];
        }
    }
}

void DecryptBufferCbc(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedule, const uint32_t *Iv,
                      const uint32_t *Whitening, int ChainId, uint32_t CipherId)
{
    CipherLayers Layers;
    CollectCipherLayers(Schedule, ChainId, CipherId, &Layers);
    const auto *Aes = reinterpret_cast<const AES_SCHEDULE *>(Schedule);
    if (IsAesAlone(Layers) && GetAesCode() == AesCodeInstructions)
        AesNiDecryptCbc(Buffer, Length / 16, Aes + 1, Iv, Whitening);
    else if (IsAesAlone(Layers))
        DecryptBlocksCbc<4>(Buffer, Length / 16, DecipherAes{Aes}, Iv, Whitening);
    else if (Layers.BlockSize == 16)
        DecryptBlocksCbc<4>(Buffer, Length / 16, DecipherLayers{Layers}, Iv, Whitening);
    else if (Layers.BlockSize == 8)
        DecryptBlocksCbc<2>(Buffer, Length / 8, DecipherLayers{Layers}, Iv, Whitening);
}
#endif
