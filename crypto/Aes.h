// AES (FIPS-197), table driven, one block at a time.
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
