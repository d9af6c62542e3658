// AES (FIPS-197), one block at a time, on the processor's AES instructions where it has them and
// on lookup tables elsewhere.
#pragma once

#include <cstdint>

#define AES_BLOCK_SIZE 16
#define AES_MAX_ROUND_KEY_WORDS 60

typedef struct _AES_SCHEDULE {
    uint32_t RoundKeys[AES_MAX_ROUND_KEY_WORDS];
    uint32_t Rounds; // 10, 12 or 14; anything else marks a damaged schedule
} AES_SCHEDULE;

static_assert(sizeof(AES_SCHEDULE) == 244);

// KeyLength is in bytes (16, 24, 32) or in bits (128, 192, 256). Other lengths give -1.
int AesSetEncryptKey(const uint8_t *Key, int KeyLength, AES_SCHEDULE *Schedule);
int AesSetDecryptKey(const uint8_t *Key, int KeyLength, AES_SCHEDULE *Schedule);

// 0, or -1 without touching Out when the schedule's round count is not 10, 12 or 14.
// In and Out may be the same buffer.
int AesEncryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule);
int AesDecryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule);

// The code the block functions and the AES CBC of BufferCbc.cpp run. The instructions are chosen
// at start where the processor has them: they take the same time whatever the key and data,
// where the tables' cache traces give the key away to other programs of the machine.
typedef enum _AES_CODE {
    AesCodeTables,
    AesCodeInstructions,
} AES_CODE;

AES_CODE GetAesCode();
// Tests and benchmarks force the tables to compare the two codes. Asking for the instructions
// on a processor without them keeps the tables. Returns the code now in use.
AES_CODE SetAesCode(AES_CODE Code);
