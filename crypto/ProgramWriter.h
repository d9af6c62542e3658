// The program's side of the library: random bytes, the header of a new volume, and the
// encrypting writer of its first sectors.
#pragma once

#include "crypto/CryptoContext.h"

#include <windows.h>

#include <cstdint>

#define SECTOR_WRITE_BUFFER_SIZE 65536

// 1 when Buffer holds bytes from the system generator, else 0.
int GenerateRandomBytes(uint8_t *Buffer, uint32_t Length);

// Why Fmt_InitVolumeHeader gave no context; telling the user is the caller's part.
#define HEADER_WRITE_DONE 0
#define HEADER_WRITE_NO_CONTEXT 1 // OpenCrypto failed
#define HEADER_WRITE_NO_RANDOM 2  // the system generator gave no key material

// Fills the 512-byte header for ChainId and Password and gives the context that encrypts the
// volume's data sectors, or none with the reason in *Failure (when not NULL). The caller frees
// the context with CloseCrypto.
PCRYPTO_CONTEXT Fmt_InitVolumeHeader(uint8_t *HeaderBuffer, int ChainId, const char *Password, int *Failure);

// Encrypts a copy of Sector with number *SectorNumber (then increments it) into WriteBuffer at
// *FillCount; a full buffer goes to the target in one write. 0 when that write fails or is short.
int WriteEncryptedSector(HANDLE Target, const uint8_t *Sector, uint8_t *WriteBuffer, uint32_t *FillCount,
                         uint64_t *SectorNumber, PCRYPTO_CONTEXT Context);
// The same for Count sectors in a row, encrypted together as far as the buffer has room: the
// processor's AES encrypts several sectors side by side.
int WriteEncryptedSectors(HANDLE Target, const uint8_t *Sectors, uint32_t Count, uint8_t *WriteBuffer,
                          uint32_t *FillCount, uint64_t *SectorNumber, PCRYPTO_CONTEXT Context);
