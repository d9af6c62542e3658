// Serpent in its bitslice form: the block is four 32-bit words and each S-box acts on the 32
// nibbles formed by the same bit of every word. The S-box logic is the algebraic normal form of
// each output bit, derived by the compiler from the published tables, so the tables stay the one
// source of truth.
#include "crypto/Serpent.h"
#include "crypto/Wipe.h"
#include "crypto/Words.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr int SerpentRounds = 32;
constexpr int SerpentMaxKeyBits = 256;
constexpr uint32_t GoldenRatio = 0x9E3779B9;

using SBOX = uint8_t[16];

constexpr SBOX SerpentSboxes[8] = {
    {3, 8, 15, 1, 10, 6, 5, 11, 14, 13, 4, 2, 7, 0, 9, 12},
    {15, 12, 2, 7, 9, 0, 5, 10, 1, 11, 14, 8, 6, 13, 3, 4},
    {8, 6, 7, 9, 3, 12, 10, 15, 13, 1, 14, 4, 0, 11, 5, 2},
    {0, 15, 11, 8, 12, 9, 6, 3, 13, 1, 2, 4, 10, 7, 5, 14},
    {1, 15, 8, 3, 12, 0, 11, 6, 2, 5, 4, 10, 9, 14, 7, 13},
    {15, 5, 2, 11, 4, 10, 9, 12, 0, 3, 14, 8, 13, 6, 7, 1},
    {7, 2, 12, 5, 8, 4, 6, 11, 14, 9, 1, 15, 13, 3, 10, 0},
    {1, 13, 15, 0, 14, 8, 2, 11, 7, 4, 12, 10, 9, 3, 5, 6},
};

// Bit j of the four words makes up nibble j, with X0 giving its lowest bit.
struct SERPENT_BLOCK {
    uint32_t X0, X1, X2, X3;
};

// Bit m of an output's mask says whether the monomial with the input bits of m is in its
// algebraic normal form (Moebius transform of the truth table).
struct SBOX_ANF {
    uint16_t Output[4];
};

// A monomial's coefficient is the xor of the output bit over the inputs whose set bits all lie
// within the monomial. Take output bit 0 of box 0: inputs 0, 1 and 2 give 3, 8 and 15, whose low
// bits are 1, 0 and 1. The constant term is 1, monomial 1 gets 1 ^ 0 = 1 and monomial 2 gets 1 ^ 1
// = 0, so the mask ends in binary 011.
constexpr SBOX_ANF AnfOf(const SBOX &Box, bool Inverse)
{
    uint8_t Table[16] = {};
    for (int X = 0; X < 16; ++X) {
        // Swapping index and value inverts the box. Each box is a permutation, so every entry of
        // Table gets filled.
        if (Inverse)
            Table[Box[X]] = static_cast<uint8_t>(X);
        else
            Table[X] = Box[X];
    }
    SBOX_ANF Anf{};
    for (int Bit = 0; Bit < 4; ++Bit) {
        for (int Monomial = 0; Monomial < 16; ++Monomial) {
            int Coefficient = 0;
            for (int X = 0; X < 16; ++X) {
                if ((X & Monomial) == X)
                    Coefficient ^= (Table[X] >> Bit) & 1;
            }
            Anf.Output[Bit] |= static_cast<uint16_t>(Coefficient << Monomial);
        }
    }
    return Anf;
}

template <uint16_t Mask, size_t... M>
inline uint32_t SumMonomials(const uint32_t (&Monomials)[16], std::index_sequence<M...>)
{
    // Mask is a template argument, so which terms are summed depends on the box alone and not on
    // the data.
    return (((Mask >> M) & 1 ? Monomials[M] : 0u) ^ ...);
}

template <int Box, bool Inverse>
inline void ApplySbox(SERPENT_BLOCK &B)
{
    constexpr SBOX_ANF Anf = AnfOf(SerpentSboxes[Box], Inverse);
    const uint32_t X0 = B.X0, X1 = B.X1, X2 = B.X2, X3 = B.X3;
    // The bits of an index name the words that are multiplied, in AnfOf's numbering: entry 5 is X0
    // & X2. Entry 0 is the empty product, 1 in all 32 positions, and serves as the constant term.
    const uint32_t Monomials[16] = {
        ~0u,           X0,           X1,           X0 & X1,
        X2,            X0 & X2,      X1 & X2,      X0 & X1 & X2,
        X3,            X0 & X3,      X1 & X3,      X0 & X1 & X3,
        X2 & X3,       X0 & X2 & X3, X1 & X2 & X3, X0 & X1 & X2 & X3,
    };
    constexpr auto All = std::make_index_sequence<16>();
    B.X0 = SumMonomials<Anf.Output[0]>(Monomials, All);
    B.X1 = SumMonomials<Anf.Output[1]>(Monomials, All);
    B.X2 = SumMonomials<Anf.Output[2]>(Monomials, All);
    B.X3 = SumMonomials<Anf.Output[3]>(Monomials, All);
}

// Xor undoes itself, so encryption and decryption share this.
inline void MixKey(SERPENT_BLOCK &B, const uint32_t *K)
{
    B.X0 ^= K[0];
    B.X1 ^= K[1];
    B.X2 ^= K[2];
    B.X3 ^= K[3];
}

// An S-box combines only bits at the same position of the four words; this step spreads them
// across positions.
inline void LinearTransform(SERPENT_BLOCK &B)
{
    B.X0 = std::rotl(B.X0, 13);
    B.X2 = std::rotl(B.X2, 3);
    B.X1 ^= B.X0 ^ B.X2;
    B.X3 ^= B.X2 ^ (B.X0 << 3);
    B.X1 = std::rotl(B.X1, 1);
    B.X3 = std::rotl(B.X3, 7);
    B.X0 ^= B.X1 ^ B.X3;
    B.X2 ^= B.X3 ^ (B.X1 << 7);
    B.X0 = std::rotl(B.X0, 5);
    B.X2 = std::rotl(B.X2, 22);
}

inline void InverseLinearTransform(SERPENT_BLOCK &B)
{
    // The steps of LinearTransform are undone in reverse order. The xors can be undone although
    // their shifts drop bits, because the words they read hold the same values again as when the
    // xor was made.
    B.X2 = std::rotr(B.X2, 22);
    B.X0 = std::rotr(B.X0, 5);
    B.X2 ^= B.X3 ^ (B.X1 << 7);
    B.X0 ^= B.X1 ^ B.X3;
    B.X3 = std::rotr(B.X3, 7);
    B.X1 = std::rotr(B.X1, 1);
    B.X3 ^= B.X2 ^ (B.X0 << 3);
    B.X1 ^= B.X0 ^ B.X2;
    B.X2 = std::rotr(B.X2, 3);
    B.X0 = std::rotr(B.X0, 13);
}

inline SERPENT_BLOCK LoadBlock(const uint8_t *In)
{
    return {LoadLe32(In), LoadLe32(In + 4), LoadLe32(In + 8), LoadLe32(In + 12)};
}

inline void StoreBlock(const SERPENT_BLOCK &B, uint8_t *Out)
{
    StoreLe32(Out, B.X0);
    StoreLe32(Out + 4, B.X1);
    StoreLe32(Out + 8, B.X2);
    StoreLe32(Out + 12, B.X3);
}

template <int Box>
inline void EncryptRound(SERPENT_BLOCK &B, const uint32_t *K)
{
    MixKey(B, K);
    ApplySbox<Box, false>(B);
    LinearTransform(B);
}

// The steps of EncryptRound undone with the same subkey, last step first.
template <int Box>
inline void DecryptRound(SERPENT_BLOCK &B, const uint32_t *K)
{
    InverseLinearTransform(B);
    ApplySbox<Box, true>(B);
    MixKey(B, K);
}

// The key bits as eight little-endian words, with one 1 bit after the last key bit.
void PadKey(const uint8_t *Key, int KeyBits, uint32_t *PreKey)
{
    uint8_t Padded[SerpentMaxKeyBits / 8] = {};
    if (KeyBits > 0)
        std::memcpy(Padded, Key, static_cast<size_t>((KeyBits + 7) / 8));
    // A 256-bit key fills the array and gets no extra bit, whose byte would lie past the end.
    if (KeyBits < SerpentMaxKeyBits) {
        const int LastByte = KeyBits / 8, UsedBits = KeyBits % 8;
        const unsigned PadBit = 1u << UsedBits;
        // Bits above the key's last one are cleared before the 1 goes in. A 12-bit key with second
        // byte 0xAB has PadBit 0x10 and gives 0x1B; a 128-bit key puts 0x01 in byte 16.
        Padded[LastByte] = static_cast<uint8_t>((Padded[LastByte] & (PadBit - 1)) | PadBit);
    }
    for (int I = 0; I < 8; ++I)
        PreKey[I] = LoadLe32(Padded + 4 * I);
    WipeMemory(Padded, sizeof(Padded));
}

// w(i) = (w(i-8) ^ w(i-5) ^ w(i-3) ^ w(i-1) ^ phi ^ i) <<< 11, with w(-8..-1) the padded key.
void ExpandPrekeys(SERPENT_SCHEDULE *Schedule)
{
    // Negative indices reach the padded key, so word 0 mixes PreKey words 0, 3, 5 and 7.
    const auto Word = [Schedule](int I) { return I < 0 ? Schedule->PreKey[I + 8] : Schedule->SubKeys[I]; };
    for (int I = 0; I < 4 * (SerpentRounds + 1); ++I) {
        const uint32_t Mixed = Word(I - 8) ^ Word(I - 5) ^ Word(I - 3) ^ Word(I - 1) ^ GoldenRatio ^
                               static_cast<uint32_t>(I);
        Schedule->SubKeys[I] = std::rotl(Mixed, 11);
    }
}

template <int Box>
void SubstituteSubkey(uint32_t *K)
{
    SERPENT_BLOCK B = {K[0], K[1], K[2], K[3]};
    ApplySbox<Box, false>(B);
    K[0] = B.X0, K[1] = B.X1, K[2] = B.X2, K[3] = B.X3;
}

// Subkey i goes through S-box (3 - i) mod 8.
void SubstituteSubkeys(uint32_t *SubKeys)
{
    // K moves on by eight subkeys a pass, since the order of the boxes repeats after eight: subkey
    // 4 takes (3 - 4) mod 8 = 7. Subkey 32, mixed in after the last round, is back at box 3 and is
    // done after the loop.
    for (uint32_t *K = SubKeys; K < SubKeys + 4 * SerpentRounds; K += 32) {
        SubstituteSubkey<3>(K);
        SubstituteSubkey<2>(K + 4);
        SubstituteSubkey<1>(K + 8);
        SubstituteSubkey<0>(K + 12);
        SubstituteSubkey<7>(K + 16);
        SubstituteSubkey<6>(K + 20);
        SubstituteSubkey<5>(K + 24);
        SubstituteSubkey<4>(K + 28);
    }
    SubstituteSubkey<3>(SubKeys + 4 * SerpentRounds);
}

} // namespace

int SerpentSetKey(const uint8_t *Key, int KeyBits, SERPENT_SCHEDULE *Schedule)
{
    if (KeyBits < 0 || KeyBits > SerpentMaxKeyBits)
        return -1;
    PadKey(Key, KeyBits, Schedule->PreKey);
    ExpandPrekeys(Schedule);
    // This has to wait until ExpandPrekeys has finished, because its recurrence reads back words
    // that are not yet substituted.
    SubstituteSubkeys(Schedule->SubKeys);
    return 0;
}

void SerpentEncrypt(const uint8_t *In, uint8_t *Out, const SERPENT_SCHEDULE *Schedule)
{
    // The whole input is read before the output is written, so In and Out may be the same buffer.
    SERPENT_BLOCK B = LoadBlock(In);
    for (int Group = 0;; ++Group) {
        // A group is eight rounds with four subkey words each, hence 32 words.
        const uint32_t *K = Schedule->SubKeys + 32 * Group;
        EncryptRound<0>(B, K);
        EncryptRound<1>(B, K + 4);
        EncryptRound<2>(B, K + 8);
        EncryptRound<3>(B, K + 12);
        EncryptRound<4>(B, K + 16);
        EncryptRound<5>(B, K + 20);
        EncryptRound<6>(B, K + 24);
        MixKey(B, K + 28);
        ApplySbox<7, false>(B);
        if (Group == 3)
            break; // the last round mixes in a final subkey instead of the linear transform
        LinearTransform(B);
    }
    MixKey(B, Schedule->SubKeys + 4 * SerpentRounds);
    StoreBlock(B, Out);
}

void SerpentDecrypt(const uint8_t *In, uint8_t *Out, const SERPENT_SCHEDULE *Schedule)
{
    SERPENT_BLOCK B = LoadBlock(In);
    MixKey(B, Schedule->SubKeys + 4 * SerpentRounds);
    for (int Group = 3; Group >= 0; --Group) {
        const uint32_t *K = Schedule->SubKeys + 32 * Group;
        // Round 31 had no linear transform to undo; the last round of each earlier group did.
        if (Group != 3)
            InverseLinearTransform(B);
        ApplySbox<7, true>(B);
        MixKey(B, K + 28);
        DecryptRound<6>(B, K + 24);
        DecryptRound<5>(B, K + 20);
        DecryptRound<4>(B, K + 16);
        DecryptRound<3>(B, K + 12);
        DecryptRound<2>(B, K + 8);
        DecryptRound<1>(B, K + 4);
        DecryptRound<0>(B, K);
    }
    StoreBlock(B, Out);
}
