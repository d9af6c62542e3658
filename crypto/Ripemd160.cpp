/*
 * Computes RIPEMD-160 over a message that arrives in pieces. Ripemd160Update counts the message in
 * bits, derives the fill of Buffer from that count and hashes blocks as they complete;
 * Ripemd160Final pads the rest, writes the digest and wipes the context. Each block goes through
 * Ripemd160Transform, which runs a left and a right line of 80 steps, unrolled at compile time,
 * and adds both into the state. A context needs Ripemd160Init before its first use and again after
 * Ripemd160Final.
 */
#include "crypto/Ripemd160.h"

#include "crypto/Wipe.h"
#include "crypto/Words.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t Ripemd160InitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                               0xC3D2E1F0};
// The last 8 bytes of the final block, 56 to 63, hold the message length in bits.
constexpr size_t LengthOffset = RIPEMD160_BLOCK_SIZE - 8;
constexpr int StepCount = 80;

// Message word selection and rotation amounts of the left and the right line, by step.
constexpr int LeftWord[StepCount] = {
    0, 1,  2,  3,  4,  5,  6,  7,  8, 9,  10, 11, 12, 13, 14, 15, //
    7, 4,  13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,  //
    3, 10, 14, 4,  9,  15, 8,  1,  2, 7,  0,  6,  13, 11, 5,  12, //
    1, 9,  11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2,  //
    4, 0,  5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13};
constexpr int RightWord[StepCount] = {
    5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12, //
    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,  //
    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13, //
    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14, //
    12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
constexpr int LeftShift[StepCount] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  //
    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12, //
    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,  //
    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12, //
    9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr int RightShift[StepCount] = {
    8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,  //
    9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11, //
    9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,  //
    15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,  //
    8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t LeftConstant[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t RightConstant[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// The five boolean functions; the left line takes them in order 0..4, the right line 4..0.
template <int Function>
inline uint32_t BooleanFunction(uint32_t X, uint32_t Y, uint32_t Z)
{
    if constexpr (Function == 0)
        return X ^ Y ^ Z;
    else if constexpr (Function == 1)
        return Z ^ (X & (Y ^ Z));
    else if constexpr (Function == 2)
        return (X | ~Y) ^ Z;
    else if constexpr (Function == 3)
        return Y ^ (Z & (X ^ Y));
    else
        return X ^ (Y | ~Z);
}

// The roles of the five working words rotate over fixed slots instead of the words moving;
// every index is a constant, so the slots stay in registers.
template <int Function, uint32_t Constant, int Shift, int Step>
[[gnu::always_inline]] inline void RunStep(uint32_t (&V)[5], uint32_t Word)
{
    // The word written to slot a is the next step's b, so the index falls by one each step: step 0
    // has a = 0, step 1 has a = 4 and b = 0. After 80 steps, a multiple of 5, the slots stand for
    // the same words as at the start, which the sums in Ripemd160Transform rely on.
    constexpr int a = (5 - Step % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5,
                  e = (a + 4) % 5;
    V[a] = std::rotl(V[a] + BooleanFunction<Function>(V[b], V[c], V[d]) + Word + Constant, Shift) +
           V[e];
    V[c] = std::rotl(V[c], 10);
}

// The two lines are independent until the end, so running their steps side by side
// gives the processor two dependency chains to overlap.
template <int Step>
[[gnu::always_inline]] inline void RunStepPair(uint32_t (&Left)[5], uint32_t (&Right)[5],
                                               const uint32_t (&X)[16])
{
    constexpr int round = Step / 16;
    RunStep<round, LeftConstant[round], LeftShift[Step], Step>(Left, X[LeftWord[Step]]);
    RunStep<4 - round, RightConstant[round], RightShift[Step], Step>(Right, X[RightWord[Step]]);
}

// The comma fold runs the steps in ascending order, which the rotation of the slots depends on.
template <int... Step>
[[gnu::always_inline]] inline void RunSteps(uint32_t (&Left)[5], uint32_t (&Right)[5],
                                            const uint32_t (&X)[16],
                                            std::integer_sequence<int, Step...>)
{
    (RunStepPair<Step>(Left, Right, X), ...);
}

void PadFinalBlock(RIPEMD160_CONTEXT *Context)
{
    size_t used = size_t(Context->Length >> 3) % RIPEMD160_BLOCK_SIZE;
    // This byte has room in every case, since used is at most 63 here. A tail of 55 bytes leaves
    // used at 56 and the length fits in the same block; a tail of 60 gives 61, so three zero bytes
    // finish this block and the length goes into a second one.
    Context->Buffer[used++] = 0x80;
    if (used > LengthOffset) {
        std::memset(Context->Buffer + used, 0, RIPEMD160_BLOCK_SIZE - used);
        Ripemd160Transform(Context->State, Context->Buffer);
        used = 0;
    }
    std::memset(Context->Buffer + used, 0, LengthOffset - used);
    StoreLe32(Context->Buffer + LengthOffset, uint32_t(Context->Length));
    StoreLe32(Context->Buffer + LengthOffset + 4, uint32_t(Context->Length >> 32));
    Ripemd160Transform(Context->State, Context->Buffer);
}

} // namespace

void Ripemd160Transform(uint32_t *State, const uint8_t *Block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLe32(Block + 4 * i);
    uint32_t left[5] = {State[0], State[1], State[2], State[3], State[4]};
    uint32_t right[5] = {State[0], State[1], State[2], State[3], State[4]};
    RunSteps(left, right, x, std::make_integer_sequence<int, StepCount>());
    // Each sum reads state words that the lines before it have not yet overwritten. The State[4]
    // line still needs the old State[0], so the new one waits in combined.
    uint32_t combined = State[1] + left[2] + right[3];
    State[1] = State[2] + left[3] + right[4];
    State[2] = State[3] + left[4] + right[0];
    State[3] = State[4] + left[0] + right[1];
    State[4] = State[0] + left[1] + right[2];
    State[0] = combined;
}

void Ripemd160Init(RIPEMD160_CONTEXT *Context)
{
    std::memcpy(Context->State, Ripemd160InitialState, sizeof Context->State);
    // Length 0 also marks Buffer as empty, so its old bytes need no clearing.
    Context->Length = 0;
}

void Ripemd160Update(RIPEMD160_CONTEXT *Context, const uint8_t *Data, size_t Length)
{
    if (Length == 0)
        return;
    // The fill has to be taken from the count before this call's bytes are added to it.
    size_t used = size_t(Context->Length >> 3) % RIPEMD160_BLOCK_SIZE;
    Context->Length += uint64_t(Length) << 3;
    if (used != 0) {
        // With 36 bytes held and 40 arriving, 28 complete the block and the last 12 start the next
        // one.
        size_t take = std::min(Length, RIPEMD160_BLOCK_SIZE - used);
        std::memcpy(Context->Buffer + used, Data, take);
        Data += take;
        Length -= take;
        if (used + take < RIPEMD160_BLOCK_SIZE)
            return;
        Ripemd160Transform(Context->State, Context->Buffer);
    }
    // Whole blocks are hashed straight from Data; only a tail shorter than a block is copied.
    for (; Length >= RIPEMD160_BLOCK_SIZE; Length -= RIPEMD160_BLOCK_SIZE) {
        Ripemd160Transform(Context->State, Data);
        Data += RIPEMD160_BLOCK_SIZE;
    }
    if (Length != 0)
        std::memcpy(Context->Buffer, Data, Length);
}

void Ripemd160Final(uint8_t *Digest, RIPEMD160_CONTEXT *Context)
{
    PadFinalBlock(Context);
    for (int i = 0; i < 5; ++i)
        StoreLe32(Digest + 4 * i, Context->State[i]);
    WipeMemory(Context, sizeof *Context);
}
