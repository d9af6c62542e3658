// RIPEMD-160.
#pragma once

#include <cstddef>
#include <cstdint>

#define RIPEMD160_DIGEST_SIZE 20
#define RIPEMD160_BLOCK_SIZE 64

typedef struct _RIPEMD160_CONTEXT {
    uint32_t State[5];
    uint64_t Length; // in bits
    uint8_t Buffer[RIPEMD160_BLOCK_SIZE];
} RIPEMD160_CONTEXT;

void Ripemd160Init(RIPEMD160_CONTEXT *Context);
void Ripemd160Update(RIPEMD160_CONTEXT *Context, const uint8_t *Data, size_t Length);
// Writes the digest and leaves every byte of the context zero.
void Ripemd160Final(uint8_t *Digest, RIPEMD160_CONTEXT *Context);
void Ripemd160Transform(uint32_t *State, const uint8_t *Block);
