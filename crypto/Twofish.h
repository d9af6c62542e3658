// Twofish, 16 rounds, with key-dependent lookup tables.
#pragma once

#include <cstdint>

#define TWOFISH_BLOCK_SIZE 16
#define TWOFISH_SCHEDULE_SIZE 4288

// The layout is the implementation's own; only its size is fixed.
typedef struct _TWOFISH_SCHEDULE {
    uint32_t SubKeys[40];
    uint32_t SboxKeys[4];
    uint32_t KeyTables[4][256];
    uint32_t KeyWords;
    uint32_t Unused[3];
} TWOFISH_SCHEDULE;

static_assert(sizeof(TWOFISH_SCHEDULE) == TWOFISH_SCHEDULE_SIZE);

// KeyBits is 128, 192 or 256. Any other length gives -1 and builds nothing.
int TwofishSetKey(TWOFISH_SCHEDULE *Schedule, const uint8_t *Key, int KeyBits);
void TwofishEncrypt(const TWOFISH_SCHEDULE *Schedule, const uint8_t *In, uint8_t *Out);
void TwofishDecrypt(const TWOFISH_SCHEDULE *Schedule, const uint8_t *In, uint8_t *Out);
