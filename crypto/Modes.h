// CBC with whitening, and how a chain of ciphers applies it to sectors and to the header.
// IVs, whitening values and blocks are handled as little-endian 32-bit words.
#pragma once

#include <cstdint>

#define SECTOR_SIZE 512
#define MAX_CIPHER_BLOCK_WORDS 4

// The IV (as many words as the block has) and the whitening pair of one sector.
void InitSectorIv(const uint8_t *IvSeed, uint64_t SectorNumber, uint32_t BlockSize, uint32_t *Iv,
                  uint32_t *Whitening);

// Whole blocks of Buffer in place; a remainder shorter than a block stays as it is. With a
// chain id every block passes through all of the chain's ciphers; with chain id 0 only CipherId.
void EncryptBufferCbc(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedule, const uint32_t *Iv,
                      const uint32_t *Whitening, int ChainId, uint32_t CipherId);

void EncryptSectors(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount, const uint8_t *Schedules,
                    const uint8_t *IvSeed, int ChainId);

// The header's encrypted area, with the IV and whitening fixed for the whole buffer.
void EncryptHeaderBuffer(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedules, const uint32_t *Iv,
                         const uint32_t *Whitening, int ChainId);

#ifndef KORV_PROGRAM_BUILD
void DecryptBufferCbc(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedule, const uint32_t *Iv,
                      const uint32_t *Whitening, int ChainId, uint32_t CipherId);
void DecryptSectors(uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount, const uint8_t *Schedules,
                    const uint8_t *IvSeed, int ChainId);
// The sectors of Source decrypted into Buffer, which must not overlap it; Source is left as it
// was. On AES alone this costs what DecryptSectors costs, without a copy before it.
void DecryptSectorsTo(const uint8_t *Source, uint8_t *Buffer, uint64_t FirstSector, uint32_t SectorCount,
                      const uint8_t *Schedules, const uint8_t *IvSeed, int ChainId);
void DecryptHeaderBuffer(uint8_t *Buffer, uint32_t Length, const uint8_t *Schedules, const uint32_t *Iv,
                         const uint32_t *Whitening, int ChainId);
#endif
