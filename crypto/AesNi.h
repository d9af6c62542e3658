// AES on the processor's AES instructions, over the schedules the table code builds. Only for
// a processor that has them (GetAesCode in Aes.h); a damaged round count leaves Out alone.
#pragma once

#include "crypto/Aes.h"

#include <cstdint>

void AesNiEncryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule);
void AesNiDecryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule);

// CBC with whitening over whole 16-byte blocks in place, as BufferCbc.cpp defines it: the
// whitening pair is xored into every stored block, the chaining value is the cipher output
// before it.
void AesNiEncryptCbc(uint8_t *Buffer, uint32_t Blocks, const AES_SCHEDULE *Schedule, const uint32_t *Iv,
                     const uint32_t *Whitening);
// The same encryption over AESNI_LANES buffers at once, buffer L at Buffer + L * Stride with
// its own IV and whitening: eight independent chains keep the instruction's pipeline full,
// where one chain waits out every block's latency.
#define AESNI_LANES 8
void AesNiEncryptCbcLanes(uint8_t *Buffer, uint32_t Stride, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                          const uint32_t (*Iv)[4], const uint32_t (*Whitening)[2]);
void AesNiDecryptCbc(uint8_t *Buffer, uint32_t Blocks, const AES_SCHEDULE *Schedule, const uint32_t *Iv,
                     const uint32_t *Whitening);
// The same decryption reading the blocks from In and writing them to Out, a buffer of its own or
// In itself.
void AesNiDecryptCbcTo(const uint8_t *In, uint8_t *Out, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                       const uint32_t *Iv, const uint32_t *Whitening);

// CBC decryption takes two blocks per instruction where the processor has VAES. Tests turn that
// off to compare it with the one-block code; asking for it on a processor without it keeps the
// one-block code. Returns whether it is in use now.
bool AesNiSetWideDecryption(bool Wide);
