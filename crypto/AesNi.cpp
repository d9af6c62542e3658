// The schedules need no conversion: a round key's four little-endian words are the sixteen
// bytes the instructions take, and the decryption schedule is already that of the equivalent
// inverse cipher (keys reversed, the inner ones through InvMixColumns), which AESDEC expects.
// Only this file is compiled for the instructions, so the rest of the library builds and runs on
// any processor; these run only where cpuid says they work.
#include "crypto/AesNi.h"
#include "crypto/ProcessorFeatures.h"

#include <immintrin.h>
#include <wmmintrin.h>

#include <atomic>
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
// The blocks are stored last first, so each can still reload the cipher block before it when In
// and Out are one buffer: eight copies kept in registers beside the eight lanes would not fit.
template <int Rounds>
inline __m128i DecryptLaneGroup(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule, __m128i Chaining,
                                __m128i White)
{
    __m128i Blocks[Lanes];
#pragma GCC unroll 8
    for (uint32_t L = 0; L < Lanes; ++L)
        Blocks[L] = _mm_xor_si128(LoadBlock(In + L * AES_BLOCK_SIZE), White);
    const __m128i Next = Blocks[Lanes - 1];
    LaneRounds<Decryption, Rounds>(Blocks, Schedule);
#pragma GCC unroll 8
    for (uint32_t L = Lanes - 1; L > 0; --L) {
        const __m128i Before = _mm_xor_si128(LoadBlock(In + (L - 1) * AES_BLOCK_SIZE), White);
        StoreBlock(Out + L * AES_BLOCK_SIZE, _mm_xor_si128(Blocks[L], Before));
    }
    StoreBlock(Out, _mm_xor_si128(Blocks[0], Chaining));
    return Next;
}

// From the chaining value of the first block: the IV, or the block before where another code
// left off.
template <int Rounds>
void DecryptCbcFrom(const uint8_t *In, uint8_t *Out, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                    __m128i Chaining, __m128i White)
{
    for (; Blocks >= Lanes; Blocks -= Lanes, In += Lanes * AES_BLOCK_SIZE, Out += Lanes * AES_BLOCK_SIZE)
        Chaining = DecryptLaneGroup<Rounds>(In, Out, Schedule, Chaining, White);
    for (; Blocks > 0; --Blocks, In += AES_BLOCK_SIZE, Out += AES_BLOCK_SIZE) {
        const __m128i Cipher = _mm_xor_si128(LoadBlock(In), White);
        StoreBlock(Out, _mm_xor_si128(RunRounds<Decryption, Rounds>(Cipher, Schedule), Chaining));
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

void DecryptCbcNarrow(const uint8_t *In, uint8_t *Out, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                      const uint32_t *Iv, const uint32_t *Whitening)
{
    const __m128i Chaining = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Iv));
    const __m128i White = WhiteningBlock(Whitening);
    WithRounds(Schedule->Rounds, [&](auto R) {
        DecryptCbcFrom<decltype(R)::value>(In, Out, Blocks, Schedule, Chaining, White);
    });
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
    AesNiDecryptCbcTo(Buffer, Buffer, Blocks, Schedule, Iv, Whitening);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

// Two blocks to a register on VAES. Compiled for those instructions alone, as the rest of this
// file is for AES-NI, and run only where cpuid says they work.
#define WIDE_AES_TARGET __attribute__((target("aes,sse4.1,avx,avx2,vaes")))

const bool HasWideInstructions = ProcessorHasWideAesInstructions();
std::atomic<bool> WideDecryption{HasWideInstructions};

constexpr uint32_t WideLanes = 8; // registers of two blocks each
constexpr uint32_t WideGroupBytes = WideLanes * 2 * AES_BLOCK_SIZE;

WIDE_AES_TARGET inline __m256i WideRoundKey(const AES_SCHEDULE *Schedule, int Round)
{
    return _mm256_broadcastsi128_si256(RoundKey(Schedule, Round));
}

WIDE_AES_TARGET inline __m256i LoadPair(const uint8_t *Bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(Bytes));
}

// Sixteen blocks, as DecryptLaneGroup does eight: register L holds blocks 2L and 2L+1, and the
// chaining values of a pair are the unaligned pair that starts a block before it. Stored last
// first for the same reason; returns the last unwhitened cipher block.
template <int Rounds>
WIDE_AES_TARGET inline __m128i DecryptWideGroup(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule,
                                                __m128i Chaining, __m256i White)
{
    __m256i Pairs[WideLanes];
#pragma GCC unroll 8
    for (uint32_t L = 0; L < WideLanes; ++L)
        Pairs[L] = _mm256_xor_si256(LoadPair(In + L * 2 * AES_BLOCK_SIZE), White);
    const __m128i Next = _mm256_extracti128_si256(Pairs[WideLanes - 1], 1);
    const __m256i First = WideRoundKey(Schedule, 0);
#pragma GCC unroll 8
    for (uint32_t L = 0; L < WideLanes; ++L)
        Pairs[L] = _mm256_xor_si256(Pairs[L], First);
#pragma GCC unroll 14
    for (int Round = 1; Round < Rounds; ++Round) {
        const __m256i Key = WideRoundKey(Schedule, Round);
#pragma GCC unroll 8
        for (uint32_t L = 0; L < WideLanes; ++L)
            Pairs[L] = _mm256_aesdec_epi128(Pairs[L], Key);
    }
    const __m256i Last = WideRoundKey(Schedule, Rounds);
#pragma GCC unroll 8
    for (uint32_t L = 0; L < WideLanes; ++L)
        Pairs[L] = _mm256_aesdeclast_epi128(Pairs[L], Last);
#pragma GCC unroll 8
    for (uint32_t L = WideLanes - 1; L > 0; --L) {
        const __m256i Before = _mm256_xor_si256(LoadPair(In + L * 2 * AES_BLOCK_SIZE - AES_BLOCK_SIZE), White);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(Out + L * 2 * AES_BLOCK_SIZE),
                            _mm256_xor_si256(Pairs[L], Before));
    }
    const __m128i FirstCipher = _mm_xor_si128(LoadBlock(In), _mm256_castsi256_si128(White));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Out),
                        _mm256_xor_si256(Pairs[0], _mm256_set_m128i(FirstCipher, Chaining)));
    return Next;
}

// Whole groups of sixteen here, what is left on the one-block code.
template <int Rounds>
WIDE_AES_TARGET void DecryptCbcWideRounds(const uint8_t *In, uint8_t *Out, uint32_t Blocks,
                                          const AES_SCHEDULE *Schedule, __m128i Chaining, __m128i White)
{
    const __m256i WideWhite = _mm256_broadcastsi128_si256(White);
    for (; Blocks >= 2 * WideLanes; Blocks -= 2 * WideLanes, In += WideGroupBytes, Out += WideGroupBytes)
        Chaining = DecryptWideGroup<Rounds>(In, Out, Schedule, Chaining, WideWhite);
    if (Blocks > 0)
        DecryptCbcFrom<Rounds>(In, Out, Blocks, Schedule, Chaining, White);
}

// The round count as a constant, as WithRounds gives it: a lambda would not be compiled for VAES.
WIDE_AES_TARGET void DecryptCbcWide(const uint8_t *In, uint8_t *Out, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                                    const uint32_t *Iv, const uint32_t *Whitening)
{
    const __m128i Chaining = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Iv));
    const __m128i White = WhiteningBlock(Whitening);
    switch (Schedule->Rounds) {
    case 14: DecryptCbcWideRounds<14>(In, Out, Blocks, Schedule, Chaining, White); break;
    case 12: DecryptCbcWideRounds<12>(In, Out, Blocks, Schedule, Chaining, White); break;
    case 10: DecryptCbcWideRounds<10>(In, Out, Blocks, Schedule, Chaining, White); break;
    default: break;
    }
}

} // namespace

void AesNiDecryptCbcTo(const uint8_t *In, uint8_t *Out, uint32_t Blocks, const AES_SCHEDULE *Schedule,
                       const uint32_t *Iv, const uint32_t *Whitening)
{
    if (WideDecryption.load(std::memory_order_relaxed))
        DecryptCbcWide(In, Out, Blocks, Schedule, Iv, Whitening);
    else
        DecryptCbcNarrow(In, Out, Blocks, Schedule, Iv, Whitening);
}

bool AesNiSetWideDecryption(bool Wide)
{
    WideDecryption.store(Wide && HasWideInstructions, std::memory_order_relaxed);
    return WideDecryption.load(std::memory_order_relaxed);
}
