// What HMAC and PBKDF2 share: the two hashes behind one shape, and the HMAC key block.
#pragma once

#include "crypto/Hmac.h"
#include "crypto/Sha1.h"
#include "crypto/Words.h"

#ifndef KORV_PROGRAM_BUILD
#include "crypto/Ripemd160.h"
#endif

#include <cstring>

#define HMAC_INNER_PAD_BYTE 0x36
#define HMAC_OUTER_PAD_BYTE 0x5C

// SHA-1 keeps its words and length big-endian, RIPEMD-160 little-endian.
struct Sha1Hash {
    using Context = SHA1_CONTEXT;
    static constexpr auto Init = Sha1Init;
    static constexpr auto Update = Sha1Update;
    static constexpr auto Final = Sha1Final;
    static constexpr auto Transform = Sha1Transform;
    static uint32_t LoadWord(const uint8_t *Bytes) { return LoadBe32(Bytes); }
    static void StoreWord(uint8_t *Bytes, uint32_t Word) { StoreBe32(Bytes, Word); }
    static void StoreLength(uint8_t *Bytes, uint64_t Bits) { StoreBe64(Bytes, Bits); }
};

#ifndef KORV_PROGRAM_BUILD
struct Ripemd160Hash {
    using Context = RIPEMD160_CONTEXT;
    static constexpr auto Init = Ripemd160Init;
    static constexpr auto Update = Ripemd160Update;
    static constexpr auto Final = Ripemd160Final;
    static constexpr auto Transform = Ripemd160Transform;
    static uint32_t LoadWord(const uint8_t *Bytes) { return LoadLe32(Bytes); }
    static void StoreWord(uint8_t *Bytes, uint32_t Word) { StoreLe32(Bytes, Word); }
    static void StoreLength(uint8_t *Bytes, uint64_t Bits)
    {
        StoreLe32(Bytes, static_cast<uint32_t>(Bits));
        StoreLe32(Bytes + 4, static_cast<uint32_t>(Bits >> 32));
    }
};
#endif

// The key zero-padded to one block; a key longer than a block is replaced by its digest.
// Context is the caller's, so that the caller wipes it with the rest of its key material.
template <typename Hash>
void LoadHmacKeyBlock(const uint8_t *Key, size_t KeyLength, uint8_t *KeyBlock, typename Hash::Context &Context)
{
    memset(KeyBlock, 0, HMAC_BLOCK_SIZE);
    if (KeyLength <= HMAC_BLOCK_SIZE) {
        CopyBytes(Key, KeyBlock, KeyLength);
        return;
    }
    Hash::Init(&Context);
    Hash::Update(&Context, Key, KeyLength);
    Hash::Final(KeyBlock, &Context);
}

inline void XorHmacPad(const uint8_t *KeyBlock, uint8_t PadByte, uint8_t *Pad)
{
    for (size_t i = 0; i < HMAC_BLOCK_SIZE; ++i)
        Pad[i] = KeyBlock[i] ^ PadByte;
}
