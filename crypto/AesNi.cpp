// The schedules need no conversion: a round key's four little-endian words are the sixteen
// bytes the instructions take, and the decryption schedule is already that of the equivalent
// inverse cipher (keys reversed, the inner ones through InvMixColumns), which AESDEC expects.
// Only this file is compiled for the instructions, so the rest of the library builds and runs on
// any processor; these run only where cpuid says they work.
#include "crypto/AesNi.h"

#include <immintrin.h>
#include <wmmintrin.h>

#include <type_traits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("aes,sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("aes,sse4.1")
#endif

namespace {

// CBC decryption has no chain between blocks, so eight run side by side and fill the
// instruction's pipeline; a sector is four such groups. Encryption chains every block to the
// one before, so its lanes are eight sectors instead.
constexpr uint32_t Lanes = AESNI_LANES;

inline __m128i RoundKey(const AES_SCHEDULE *Schedule, int Round)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(Schedule->RoundKeys + 4 * Round));
}

inline __m128i LoadBlock(const uint8_t *Bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(Bytes));
}

inline void StoreBlock(uint8_t *Bytes, __m128i Block)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Bytes), Block);
}

// The pair repeats across the block's four words.
inline __m128i WhiteningBlock(const uint32_t *Whitening)
{
    return _mm_set_epi32(static_cast<int>(Whitening[1]), static_cast<int>(Whitening[0]),
                         static_cast<int>(Whitening[1]), static_cast<int>(Whitening[0]));
}

// The two directions differ only in their round instructions.
struct Encryption {
    static __m128i Round(__m128i Block, __m128i Key) { return _mm_aesenc_si128(Block, Key); }
    static __m128i LastRound(__m128i Block, __m128i Key) { return _mm_aesenclast_si128(Block, Key); }
};

struct Decryption {
    static __m128i Round(__m128i Block, __m128i Key) { return _mm_aesdec_si128(Block, Key); }
    static __m128i LastRound(__m128i Block, __m128i Key) { return _mm_aesdeclast_si128(Block, Key); }
};

template <typename Direction, int Rounds>
inline __m128i RunRounds(__m128i Block, const AES_SCHEDULE *Schedule)
{
    Block = _mm_xor_si128(Block, RoundKey(Schedule, 0));
#pragma GCC unroll 14
    for (int Round = 1; Round < Rounds; ++Round)
        Block = Direction::Round(Block, RoundKey(Schedule, Round));
    return Direction::LastRound(Block, RoundKey(Schedule, Rounds));
}

// Each round key is loaded once for all the lanes.
template <typename Direction, int Rounds>
inline void LaneRounds(__m128i (&Blocks)[Lanes], const AES_SCHEDULE *Schedule)
{
    const __m128i First = RoundKey(Schedule, 0);
#pragma GCC unroll 8
    for (uint32_t L = 0; L < Lanes; ++L)
        Blocks[L] = _mm_xor_si128(Blocks[L], First);
#pragma GCC unroll 14
    for (int Round = 1; Round < Rounds; ++Round) {
        const __m128i Key = RoundKey(Schedule, Round);
#pragma GCC unroll 8
        for (uint32_t L = 0; L < Lanes; ++L)
            Blocks[L] = Direction::Round(Blocks[L], Key);
    }
    const __m128i Last = RoundKey(Schedule, Rounds);
#pragma GCC unroll 8
    for (uint32_t L = 0; L < Lanes; ++L)
        Blocks[L] = Direction::LastRound(Blocks[L], Last);
}

template <int Rounds>
void EncryptCbc(uint8_t *Buffer, uint32_t Blocks, const AES_SCHEDULE *Schedule, const uint32_t *Iv,
                const uint32_t *Whitening)
{
    const __m128i White = WhiteningBlock(Whitening);
    __m128i Chaining = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Iv));
    for (; Blocks > 0; --Blocks, Buffer += AES_BLOCK_SIZE) {
        Chaining = RunRounds<Encryption, Rounds>(_mm_xor_si128(LoadBlock(Buffer), Chaining), Schedule);
        StoreBlock(Buffer, _mm_xor_si128(Chaining, White));
    }
}

// Lane L is the buffer at Buffer + L * Stride; the whitening is reloaded for every block, as
// eight whitening values beside eight chains and a round key would not fit the registers.
template <int Rounds>
void EncryptCbcLanes(uint8_t *Buffer, uint32_t Stride, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                     const uint32_t (*Iv)[4], const uint32_t (*Whitening)[2])
{
    __m128i White[Lanes];
    __m128i Chaining[Lanes];
#pragma GCC unroll 8
    for (uint32_t L = 0; L < Lanes; ++L) {
        White[L] = WhiteningBlock(Whitening[L]);
        Chaining[L] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Iv[L]));
    }
    for (; Blocks > 0; --Blocks, Buffer += AES_BLOCK_SIZE) {
#pragma GCC unroll 8
        for (uint32_t L = 0; L < Lanes; ++L)
            Chaining[L] = _mm_xor_si128(LoadBlock(Buffer + L * Stride), Chaining[L]);
        LaneRounds<Encryption, Rounds>(Chaining, Schedule);
#pragma GCC unroll 8
        for (uint32_t L = 0; L < Lanes; ++L)
            StoreBlock(Buffer + L * Stride, _mm_xor_si128(Chaining[L], White[L]));
    }
}

// Returns the last unwhitened cipher block, the chaining value of the block after the group.
// The blocks are stored last first, so each can still reload the cipher block before it: eight
// copies kept in registers beside the eight lanes would not fit.
template <int Rounds>
inline __m128i DecryptLaneGroup(uint8_t *Buffer, const AES_SCHEDULE *Schedule, __m128i Chaining, __m128i White)
{
    __m128i Blocks[Lanes];
#pragma GCC unroll 8
    for (uint32_t L = 0; L < Lanes; ++L)
        Blocks[L] = _mm_xor_si128(LoadBlock(Buffer + L * AES_BLOCK_SIZE), White);
    const __m128i Next = Blocks[Lanes - 1];
    LaneRounds<Decryption, Rounds>(Blocks, Schedule);
#pragma GCC unroll 8
    for (uint32_t L = Lanes - 1; L > 0; --L) {
        const __m128i Before = _mm_xor_si128(LoadBlock(Buffer + (L - 1) * AES_BLOCK_SIZE), White);
        StoreBlock(Buffer + L * AES_BLOCK_SIZE, _mm_xor_si128(Blocks[L], Before));
    }
    StoreBlock(Buffer, _mm_xor_si128(Blocks[0], Chaining));
    return Next;
}

template <int Rounds>
void DecryptCbc(uint8_t *Buffer, uint32_t Blocks, const AES_SCHEDULE *Schedule, const uint32_t *Iv,
                const uint32_t *Whitening)
{
    const __m128i White = WhiteningBlock(Whitening);
    __m128i Chaining = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Iv));
    for (; Blocks >= Lanes; Blocks -= Lanes, Buffer += Lanes * AES_BLOCK_SIZE)
        Chaining = DecryptLaneGroup<Rounds>(Buffer, Schedule, Chaining, White);
    for (; Blocks > 0; --Blocks, Buffer += AES_BLOCK_SIZE) {
        const __m128i Cipher = _mm_xor_si128(LoadBlock(Buffer), White);
        StoreBlock(Buffer, _mm_xor_si128(RunRounds<Decryption, Rounds>(Cipher, Schedule), Chaining));
        Chaining = Cipher;
    }
}

// The round count as a constant, so the rounds unroll; a damaged count runs nothing.
template <typename Body>
inline void WithRounds(uint32_t Rounds, Body Run)
{
    switch (Rounds) {
    case 14: Run(std::integral_constant<int, 14>{}); break;
    case 12: Run(std::integral_constant<int, 12>{}); break;
    case 10: Run(std::integral_constant<int, 10>{}); break;
    default: break;
    }
}

} // namespace

void AesNiEncryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule)
{
    WithRounds(Schedule->Rounds,
               [&](auto R) { StoreBlock(Out, RunRounds<Encryption, decltype(R)::value>(LoadBlock(In), Schedule)); });
}

void AesNiDecryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule)
{
    WithRounds(Schedule->Rounds,
               [&](auto R) { StoreBlock(Out, RunRounds<Decryption, decltype(R)::value>(LoadBlock(In), Schedule)); });
}

void AesNiEncryptCbc(uint8_t *Buffer, uint32_t Blocks, const AES_SCHEDULE *Schedule, const uint32_t *Iv,
                     const uint32_t *Whitening)
{
    WithRounds(Schedule->Rounds,
               [&](auto R) { EncryptCbc<decltype(R)::value>(Buffer, Blocks, Schedule, Iv, Whitening); });
}

void AesNiEncryptCbcLanes(uint8_t *Buffer, uint32_t Stride, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                          const uint32_t (*Iv)[4], const uint32_t (*Whitening)[2])
{
    WithRounds(Schedule->Rounds, [&](auto R) {
        EncryptCbcLanes<decltype(R)::value>(Buffer, Stride, Blocks, Schedule, Iv, Whitening);
    });
}

void AesNiDecryptCbc(uint8_t *Buffer, uint32_t Blocks, const AES_SCHEDULE *Schedule, const uint32_t *Iv,
                     const uint32_t *Whitening)
{
    WithRounds(Schedule->Rounds,
               [&](auto R) { DecryptCbc<decltype(R)::value>(Buffer, Blocks, Schedule, Iv, Whitening); });
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
