// The per-volume crypto state: the only place key material lives once a volume is open.
#pragma once

#include "common/VolumeHeader.h"
#include "crypto/CipherTable.h"

#include <cstdint>

struct CryptoContext {
    int32_t ChainId; // -1 while no chain is chosen
    uint8_t IvSeed[HEADER_IV_SEED_SIZE];
    alignas(16) uint8_t KeySchedules[MAX_CHAIN_SCHEDULE_SIZE];
    uint8_t KeyArea[HEADER_KEY_AREA_SIZE];
    uint8_t Salt[HEADER_SALT_SIZE];
    uint32_t IterationCount;
    uint32_t Prf;
    uint64_t VolumeCreationTime;
    uint64_t HeaderTime;
    uint32_t Reserved;
};

typedef CryptoContext *PCRYPTO_CONTEXT;

// None when memory is exhausted.
PCRYPTO_CONTEXT OpenCrypto();
// Zeroes every byte of the context, then frees it.
void CloseCrypto(PCRYPTO_CONTEXT Context);
