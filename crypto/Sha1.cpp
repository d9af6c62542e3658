/*
 * Computes a SHA-1 digest over data that arrives in pieces of any size. A caller runs Sha1Init,
 * then Sha1Update as often as needed, then Sha1Final, which pads the message and writes the
 * digest. Full blocks in the caller's data are hashed where they lie, and Buffer keeps only the
 * bytes of an incomplete block between calls. BitCount serves both as the message length and,
 * taken in bytes modulo the block size, as the fill level of Buffer.
 */
#include "crypto/Sha1.h"

#include "crypto/Wipe.h"
#include "crypto/Words.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t Sha1InitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                          0xC3D2E1F0};
constexpr size_t LengthOffset = SHA1_BLOCK_SIZE - 8;
constexpr int StepCount = 80;

template <int Step>
inline uint32_t RoundFunction(uint32_t B, uint32_t C, uint32_t D)
{
    if constexpr (Step < 20)
        return D ^ (B & (C ^ D)); // choose
    else if constexpr (Step >= 40 && Step < 60)
        return (B & C) | (D & (B | C)); // majority
    else
        return B ^ C ^ D; // parity
}

template <int Step>
constexpr uint32_t RoundConstant = Step < 20   ? 0x5A827999
                                   : Step < 40 ? 0x6ED9EBA1
                                   : Step < 60 ? 0x8F1BBCDC
                                               : 0xCA62C1D6;

// The message schedule lives in a 16-word ring: step t needs only W[t-3], W[t-8], W[t-14], W[t-16].
template <int Step>
inline uint32_t ScheduleWord(uint32_t (&W)[16], const uint8_t *Block)
{
    // From step 16 on no index can go negative, and slot Step & 15 still holds W[t-16] until this
    // store replaces it.
    if constexpr (Step < 16)
        W[Step] = LoadBe32(Block + 4 * Step);
    else
        W[Step & 15] = std::rotl(W[(Step - 3) & 15] ^ W[(Step - 8) & 15] ^ W[(Step - 14) & 15] ^
                                     W[Step & 15],
                                 1);
    return W[Step & 15];
}

// Instead of shifting the five working words after each step, the roles rotate over fixed slots;
// every index is a constant, so the slots stay in registers.
template <int Step>
[[gnu::always_inline]] inline void RunStep(uint32_t (&V)[5], uint32_t (&W)[16],
                                          const uint8_t *Block)
{
    // Step 0 has a to e in slots 0 to 4. Step 1 has a = 4 and b = 0, so the sum just written to
    // slot 4 is the new a and the old a has become b.
    constexpr int a = (5 - Step % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5,
                  e = (a + 4) % 5;
    V[e] += std::rotl(V[a], 5) + RoundFunction<Step>(V[b], V[c], V[d]) + RoundConstant<Step> +
            ScheduleWord<Step>(W, Block);
    V[b] = std::rotl(V[b], 30);
}

// The comma fold runs the steps from left to right, which the ring needs because later steps read
// the words that earlier ones store.
template <int... Step>
[[gnu::always_inline]] inline void RunSteps(uint32_t (&V)[5], uint32_t (&W)[16],
                                            const uint8_t *Block,
                                            std::integer_sequence<int, Step...>)
{
    (RunStep<Step>(V, W, Block), ...);
}

void PadFinalBlock(SHA1_CONTEXT *Context)
{
    size_t used = size_t(Context->BitCount >> 3) % SHA1_BLOCK_SIZE;
    Context->Buffer[used++] = 0x80;
    // With 55 bytes waiting, used is now 56 and the length still fits. With 56 it is 57, so this
    // block goes out zero-filled and the length moves to a second one.
    if (used > LengthOffset) {
        std::memset(Context->Buffer + used, 0, SHA1_BLOCK_SIZE - used);
        Sha1Transform(Context->State, Context->Buffer);
        used = 0;
    }
    std::memset(Context->Buffer + used, 0, LengthOffset - used);
    StoreBe32(Context->Buffer + LengthOffset, uint32_t(Context->BitCount >> 32));
    StoreBe32(Context->Buffer + LengthOffset + 4, uint32_t(Context->BitCount));
    Sha1Transform(Context->State, Context->Buffer);
}

} // namespace

void Sha1Transform(uint32_t *State, const uint8_t *Block)
{
    uint32_t v[5] = {State[0], State[1], State[2], State[3], State[4]};
    uint32_t w[16];
    RunSteps(v, w, Block, std::make_integer_sequence<int, StepCount>());
    // 80 is a multiple of 5, so the roles are back on their starting slots and v[i] belongs to
    // State[i].
    for (int i = 0; i < 5; ++i)
        State[i] += v[i];
}

void Sha1Init(SHA1_CONTEXT *Context)
{
    std::memcpy(Context->State, Sha1InitialState, sizeof Context->State);
    Context->BitCount = 0;
}

void Sha1Update(SHA1_CONTEXT *Context, const uint8_t *Data, size_t Length)
{
    if (Length == 0)
        return;
    // The fill level must be read before BitCount grows. With 60 bytes waiting and 70 arriving, 4
    // complete the buffer, 64 are hashed in place and 2 are kept.
    size_t used = size_t(Context->BitCount >> 3) % SHA1_BLOCK_SIZE;
    Context->BitCount += uint64_t(Length) << 3;
    if (used != 0) {
        size_t take = std::min(Length, SHA1_BLOCK_SIZE - used);
        std::memcpy(Context->Buffer + used, Data, take);
        Data += take;
        Length -= take;
        if (used + take < SHA1_BLOCK_SIZE)
            return;
        Sha1Transform(Context->State, Context->Buffer);
    }
    for (; Length >= SHA1_BLOCK_SIZE; Length -= SHA1_BLOCK_SIZE) {
        Sha1Transform(Context->State, Data);
        Data += SHA1_BLOCK_SIZE;
    }
    if (Length != 0)
        std::memcpy(Context->Buffer, Data, Length);
}

void Sha1Final(uint8_t *Digest, SHA1_CONTEXT *Context)
{
    PadFinalBlock(Context);
    for (int i = 0; i < 5; ++i)
        StoreBe32(Digest + 4 * i, Context->State[i]);
    // A zeroed State is not the initial state, so the context needs Sha1Init before another
    // message.
    WipeMemory(Context, sizeof *Context);
}
