/*
 * Encrypts and decrypts runs of numbered sectors with a chain of ciphers. Each sector is a CBC
 * chain of its own, with IV and whitening derived by InitSectorIv from the seed and the sector
 * number, so sectors do not depend on each other. AES alone on the processor's instructions takes
 * a fast route; the rest goes sector by sector, with one pass per cipher or one pass that takes
 * each block through the whole chain. With KORV_PROGRAM_BUILD defined there is only encryption,
 * and its one-sector route is the per-cipher one.
 */
#include "crypto/Aes.h"
#include "crypto/AesNi.h"
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"

#include <cstring>

// One full CBC pass per cipher, each with the IV and whitening of its own block size.
static void EncryptSectorPerCipher(uint8_t *Sector, uint64_t SectorNumber, const uint8_t *Schedules,
                                   const uint8_t *IvSeed, int ChainId)
{
    uint32_t Iv[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2];
    for (uint32_t Cipher = GetFirstChainCipher(ChainId); Cipher != 0; Cipher = GetNextChainCipher(ChainId, Cipher)) {
        InitSectorIv(IvSeed, SectorNumber, GetCipherBlockSize(Cipher), Iv, Whitening);
        // The last two arguments choose the work: chain 0 with a cipher here, the chain with
        // cipher 0 in EncryptSectorWholeChain.
        EncryptBufferCbc(Sector, SECTOR_SIZE, Schedules, Iv, Whitening, 0, Cipher);
        // The schedules lie back to back in chain order, so the next cipher's begins where this
        // one ends.
        Schedules += GetCipherScheduleSize(Cipher);
    }
}

static bool IsAesAloneOnInstructions(int ChainId)
{
    return GetFirstChainCipher(ChainId) == CIPHER_AES && GetLastChainCipher(ChainId) == CIPHER_AES &&
           GetAesCode() == AesCodeInstructions;
}

// AES alone on the processor's instructions. Every sector is a CBC chain of its own, so eight
// sectors go through the cipher side by side; gives how many it encrypted, the sectors of a last
// group shorter than eight are left to the one-sector path.
static uint32_t EncryptAesSectorsInLanes(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount,
                                         const uint8_t *Schedules, const uint8_t *IvSeed)
{
    const AES_SCHEDULE *Schedule = reinterpret_cast<const AES_SCHEDULE *>(Schedules);
    uint32_t Iv[AESNI_LANES][MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[AESNI_LANES][2];
    uint32_t Done = 0;
    // Done never passes SectorCount, so the unsigned difference cannot wrap. With eight lanes, 20
    // sectors make two groups and the result is 16; fewer than eight sectors give 0.
    for (; SectorCount - Done >= AESNI_LANES; Done += AESNI_LANES) {
        for (uint32_t L = 0; L < AESNI_LANES; L++)
            InitSectorIv(IvSeed, FirstSector + Done + L, AES_BLOCK_SIZE, Iv[L], Whitening[L]);
        AesNiEncryptCbcLanes(Buffer + Done * SECTOR_SIZE, SECTOR_SIZE, SECTOR_SIZE / AES_BLOCK_SIZE, Schedule, Iv,
                             Whitening);
    }
    return Done;
}

static uint32_t EncryptSectorsInLanes(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount,
                                      const uint8_t *Schedules, const uint8_t *IvSeed, int ChainId)
{
    if (!IsAesAloneOnInstructions(ChainId))
        return 0;
    return EncryptAesSectorsInLanes(Buffer, FirstSector, SectorCount, Schedules, IvSeed);
}

#ifdef KORV_PROGRAM_BUILD

void EncryptSectors(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount, const uint8_t *Schedules,
                    const uint8_t *IvSeed, int ChainId)
{
    uint32_t i = EncryptSectorsInLanes(Buffer, FirstSector, SectorCount, Schedules, IvSeed, ChainId);
    // Buffer skips the sectors already done in lanes and i goes on from there, so each remaining
    // sector keeps its own number.
    for (Buffer += i * SECTOR_SIZE; i < SectorCount; i++, Buffer += SECTOR_SIZE)
        EncryptSectorPerCipher(Buffer, FirstSector + i, Schedules, IvSeed, ChainId);
}

#else

// One CBC pass over the sector, each block through the whole chain.
static void EncryptSectorWholeChain(uint8_t *Sector, uint64_t SectorNumber, const uint8_t *Schedules,
                                    const uint8_t *IvSeed, int ChainId)
{
    uint32_t Iv[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2];
    // One IV serves all the ciphers here, so the first cipher's block size has to stand for the
    // whole chain.
    InitSectorIv(IvSeed, SectorNumber, GetCipherBlockSize(GetFirstChainCipher(ChainId)), Iv, Whitening);
    EncryptBufferCbc(Sector, SECTOR_SIZE, Schedules, Iv, Whitening, ChainId, 0);
}

static void DecryptSectorPerCipher(uint8_t *Sector, uint64_t SectorNumber, const uint8_t *Schedules,
                                   const uint8_t *IvSeed, int ChainId)
{
    uint32_t Iv[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2];
    // Decryption undoes the ciphers from last to first, so the pointer starts just past the last
    // schedule and steps back before each use. Schedules of 100, 200 and 300 bytes would start it
    // at 600 and give offsets 300, 100 and 0. Each cipher gets the same IV as in encryption, since
    // seed, sector number and block size are the same.
    const uint8_t *Schedule = Schedules + GetChainScheduleSize(ChainId);
    for (uint32_t Cipher = GetLastChainCipher(ChainId); Cipher != 0; Cipher = GetPrevChainCipher(ChainId, Cipher)) {
        Schedule -= GetCipherScheduleSize(Cipher);
        InitSectorIv(IvSeed, SectorNumber, GetCipherBlockSize(Cipher), Iv, Whitening);
        DecryptBufferCbc(Sector, SECTOR_SIZE, Schedule, Iv, Whitening, 0, Cipher);
    }
}

static void DecryptSectorWholeChain(uint8_t *Sector, uint64_t SectorNumber, const uint8_t *Schedules,
                                    const uint8_t *IvSeed, int ChainId)
{
    uint32_t Iv[MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2];
    InitSectorIv(IvSeed, SectorNumber, GetCipherBlockSize(GetFirstChainCipher(ChainId)), Iv, Whitening);
    DecryptBufferCbc(Sector, SECTOR_SIZE, Schedules, Iv, Whitening, ChainId, 0);
}

typedef void (*SectorTransform)(uint8_t *, uint64_t, const uint8_t *, const uint8_t *, int);

static void TransformSectors(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount, const uint8_t *Schedules,
                             const uint8_t *IvSeed, int ChainId, SectorTransform PerCipher,
                             SectorTransform WholeChain)
{
    SectorTransform Transform = nullptr;
    switch (GetChainMode(ChainId)) {
    case CHAIN_MODE_CBC:
    case CHAIN_MODE_INNER_CBC:
        Transform = PerCipher;
        break;
    case CHAIN_MODE_OUTER_CBC:
        Transform = WholeChain;
        break;
    default:
        // A mode not listed above leaves the buffer as it was, and nothing is reported to the
        // caller.
        return;
    }
    for (uint32_t i = 0; i < SectorCount; i++, Buffer += SECTOR_SIZE)
        Transform(Buffer, FirstSector + i, Schedules, IvSeed, ChainId);
}

void EncryptSectors(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount, const uint8_t *Schedules,
                    const uint8_t *IvSeed, int ChainId)
{
    const uint32_t Done = EncryptSectorsInLanes(Buffer, FirstSector, SectorCount, Schedules, IvSeed, ChainId);
    // The sectors left over begin Done sectors further on, so buffer, sector number and count all
    // shift by the same amount.
    TransformSectors(Buffer + Done * SECTOR_SIZE, FirstSector + Done, SectorCount - Done, Schedules, IvSeed, ChainId,
                     EncryptSectorPerCipher, EncryptSectorWholeChain);
}

// AES alone on the processor's instructions. A sector's whitening goes into its first block
// before that block is decrypted, so the next sector's IV is derived before this sector's
// blocks go in, and the latency of its CRCs hides behind them.
static void DecryptAesSectorsIvAhead(const uint8_t *Source, uint8_t *Buffer, uint64_t FirstSector,
                                     uint32_t SectorCount, const uint8_t *Schedules, const uint8_t *IvSeed)
{
    // AES has two AES_SCHEDULE in a row: encryption uses the first, decryption this second one.
    const AES_SCHEDULE *Schedule = reinterpret_cast<const AES_SCHEDULE *>(Schedules) + 1;
    uint32_t Iv[2][MAX_CIPHER_BLOCK_WORDS];
    uint32_t Whitening[2][2];
    InitSectorIv(IvSeed, FirstSector, AES_BLOCK_SIZE, Iv[0], Whitening[0]);
    for (uint32_t i = 0; i < SectorCount; i++, Source += SECTOR_SIZE, Buffer += SECTOR_SIZE) {
        // The two slots take turns: sector 0 uses slot 0 while slot 1 is filled for sector 1, then
        // sector 1 uses slot 1 while slot 0 is filled for sector 2.
        const uint32_t This = i & 1, Next = This ^ 1;
        if (i + 1 < SectorCount)
            InitSectorIv(IvSeed, FirstSector + i + 1, AES_BLOCK_SIZE, Iv[Next], Whitening[Next]);
        // DecryptSectors passes the same buffer as source and target, so this call has to work in
        // place.
        AesNiDecryptCbcTo(Source, Buffer, SECTOR_SIZE / AES_BLOCK_SIZE, Schedule, Iv[This], Whitening[This]);
    }
}

void DecryptSectors(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount, const uint8_t *Schedules,
                    const uint8_t *IvSeed, int ChainId)
{
    if (IsAesAloneOnInstructions(ChainId)) {
        DecryptAesSectorsIvAhead(Buffer, Buffer, FirstSector, SectorCount, Schedules, IvSeed);
        return;
    }
    TransformSectors(Buffer, FirstSector, SectorCount, Schedules, IvSeed, ChainId, DecryptSectorPerCipher,
                     DecryptSectorWholeChain);
}

void DecryptSectorsTo(const uint8_t *Source, uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount,
                      const uint8_t *Schedules, const uint8_t *IvSeed, int ChainId)
{
    if (IsAesAloneOnInstructions(ChainId)) {
        DecryptAesSectorsIvAhead(Source, Buffer, FirstSector, SectorCount, Schedules, IvSeed);
        return;
    }
    // The routes below work in place, so the sectors are copied first. memcpy requires that Source
    // and Buffer do not overlap.
    memcpy(Buffer, Source, static_cast<size_t>(SectorCount) * SECTOR_SIZE);
    DecryptSectors(Buffer, FirstSector, SectorCount, Schedules, IvSeed, ChainId);
}

#endif
