// SHA-1 (FIPS 180-1).
#pragma once

#include <cstddef>
#include <cstdint>

#define SHA1_DIGEST_SIZE 20
#define SHA1_BLOCK_SIZE 64

typedef struct _SHA1_CONTEXT {
    uint32_t State[5];
    uint64_t BitCount;
    uint8_t Buffer[SHA1_BLOCK_SIZE];
} SHA1_CONTEXT;

void Sha1Init(SHA1_CONTEXT *Context);
void Sha1Update(SHA1_CONTEXT *Context, const uint8_t *Data, size_t Length);
// Writes the digest and leaves every byte of the context zero.
void Sha1Final(uint8_t *Digest, SHA1_CONTEXT *Context);
void Sha1Transform(uint32_t *State, const uint8_t *Block);
