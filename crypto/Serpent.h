// Serpent, 32 rounds, bit-sliced on 32-bit words; bytes in the NESSIE order.
#pragma once

#include <cstdint>

#define SERPENT_BLOCK_SIZE 16

typedef struct _SERPENT_SCHEDULE {
    uint32_t PreKey[8];
    uint32_t SubKeys[132];
} SERPENT_SCHEDULE;

static_assert(sizeof(SERPENT_SCHEDULE) == 560);

// KeyBits up to 256; a shorter key is padded with one 1 bit and zeros. Over 256 gives -1
// and builds nothing.
int SerpentSetKey(const uint8_t *Key, int KeyBits, SERPENT_SCHEDULE *Schedule);
void SerpentEncrypt(const uint8_t *In, uint8_t *Out, const SERPENT_SCHEDULE *Schedule);
void SerpentDecrypt(const uint8_t *In, uint8_t *Out, const SERPENT_SCHEDULE *Schedule);
