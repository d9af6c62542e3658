// Opening and writing the volume header: key derivation, trial of the chains, the CRC proof.
#pragma once

#include "common/VolDrvResults.h"
#include "common/VolumeHeader.h"
#include "crypto/CipherTable.h"
#include "crypto/CryptoContext.h"

#include <cstdint>

// Header key material: the IV seed's 32 bytes followed by the longest chain key.
#define HEADER_DERIVED_KEY_SIZE (HEADER_IV_SEED_SIZE + MAX_CHAIN_KEY_SIZE)

// The password bytes before the NUL, at most 64, in a zero-filled 64-byte key. Gives the count.
uint32_t CopyPasswordKey(const char *Password, uint8_t *Key);

// The header's IV and whitening come straight from the IV-seed field.
void GetHeaderIv(const uint8_t *IvSeed, uint32_t *Iv, uint32_t *Whitening);

#ifndef KORV_PROGRAM_BUILD
// VOLDRV_OK with the opened context in *Context, or a result code and no context.
int DecryptVolumeHeader(const uint8_t *Header, const char *Password, PCRYPTO_CONTEXT *Context);
#endif
