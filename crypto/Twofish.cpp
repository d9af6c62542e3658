// Twofish with full keying: each key setup folds the key-dependent S-boxes and the MDS matrix
// into four 256-word tables, so the round function g costs four lookups.
#include "crypto/Twofish.h"
#include "crypto/Wipe.h"
#include "crypto/Words.h"

#include <bit>
#include <cstring>

namespace {

constexpr int TwofishRounds = 16;
constexpr uint32_t MdsPolynomial = 0x169; // GF(2^8) of the MDS matrix
constexpr uint32_t RsPolynomial = 0x14D;  // GF(2^8) of the Reed-Solomon code
constexpr uint32_t SubkeyStep = 0x02020202; // 2 * rho: A(i) and B(i) take h of 2i*rho and (2i+1)*rho

using Q_TABLES = uint8_t[2][256];
using MDS_TABLES = uint32_t[4][256];

// The nibble permutations t0..t3 that q0 and q1 are built from.
constexpr uint8_t QNibbleTables[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}},
};

constexpr uint8_t MdsMatrix[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

// The q permutations byte j passes through in h, in order: before the key byte of L[3] (256-bit
// keys only), before L[2] (192 and 256 bits), before L[1], before L[0], and the last one, which
// the MDS tables carry.
constexpr int QOrder[4][5] = {
    {1, 1, 0, 0, 1},
    {0, 1, 1, 0, 0},
    {0, 0, 0, 1, 1},
    {1, 0, 1, 1, 0},
};

struct TWOFISH_SHARED_TABLES {
    Q_TABLES Q;
    MDS_TABLES Mds;
};

uint8_t RotateNibbleRight(uint8_t X)
{
    return static_cast<uint8_t>(((X >> 1) | (X << 3)) & 0xF);
}

uint8_t QPermute(const uint8_t (&T)[4][16], uint8_t X)
{
    uint8_t A = X >> 4, B = X & 0xF;
    for (int Half = 0; Half < 2; ++Half) {
        const uint8_t NextA = A ^ B;
        const uint8_t NextB = (A ^ RotateNibbleRight(B) ^ (A << 3)) & 0xF;
        A = T[2 * Half][NextA];
        B = T[2 * Half + 1][NextB];
    }
    return static_cast<uint8_t>(B << 4 | A);
}

void TwofishBuildQTables(Q_TABLES &Q)
{
    for (int Table = 0; Table < 2; ++Table) {
        for (int X = 0; X < 256; ++X)
            Q[Table][X] = QPermute(QNibbleTables[Table], static_cast<uint8_t>(X));
    }
}

uint8_t FieldMultiply(uint8_t A, uint8_t B, uint32_t Polynomial)
{
    uint32_t Product = 0, Shifted = A;
    for (; B != 0; B >>= 1) {
        if (B & 1)
            Product ^= Shifted;
        Shifted <<= 1;
        if (Shifted & 0x100)
            Shifted ^= Polynomial;
    }
    return static_cast<uint8_t>(Product);
}

// Mds[j][x] is column j of the MDS matrix times the last q permutation of byte position j.
void TwofishBuildMdsTables(const Q_TABLES &Q, MDS_TABLES &Mds)
{
    for (int Column = 0; Column < 4; ++Column) {
        for (int X = 0; X < 256; ++X) {
            const uint8_t Y = Q[QOrder[Column][4]][X];
            uint32_t Word = 0;
            for (int Row = 0; Row < 4; ++Row)
                Word |= uint32_t(FieldMultiply(MdsMatrix[Row][Column], Y, MdsPolynomial)) << (8 * Row);
            Mds[Column][X] = Word;
        }
    }
}

// A function-local static is initialised exactly once even when several first key setups run
// at the same time; the others wait for the finished tables.
const TWOFISH_SHARED_TABLES &SharedTables()
{
    static const TWOFISH_SHARED_TABLES Tables = [] {
        TWOFISH_SHARED_TABLES Built{};
        TwofishBuildQTables(Built.Q);
        TwofishBuildMdsTables(Built.Q, Built.Mds);
        return Built;
    }();
    return Tables;
}

inline uint8_t ByteOf(uint32_t Word, int Index)
{
    return static_cast<uint8_t>(Word >> (8 * Index));
}

// One step of dividing by the code's generator x^4 + (a + 1/a)x^3 + a x^2 + (a + 1/a)x + 1,
// a = x: the top byte leaves and its multiples of the generator are subtracted.
uint32_t RsShift(uint32_t Remainder)
{
    const uint32_t Top = Remainder >> 24;
    const uint32_t TimesA = ((Top << 1) ^ ((Top & 0x80) ? RsPolynomial : 0)) & 0xFF;
    const uint32_t OverA = (Top & 1) ? ((Top ^ RsPolynomial) >> 1) : (Top >> 1);
    const uint32_t TimesAPlusOverA = TimesA ^ OverA;
    return (Remainder << 8) ^ (TimesAPlusOverA << 24) ^ (TimesA << 16) ^ (TimesAPlusOverA << 8) ^ Top;
}

// The Reed-Solomon product of the 8 key bytes in Low (bytes 0..3) and High (bytes 4..7), taken
// as the remainder of the key polynomial times x^4.
uint32_t TwofishRsRemainder(uint32_t Low, uint32_t High)
{
    uint32_t Remainder = High;
    for (int Step = 0; Step < 4; ++Step)
        Remainder = RsShift(Remainder);
    Remainder ^= Low;
    for (int Step = 0; Step < 4; ++Step)
        Remainder = RsShift(Remainder);
    return Remainder;
}

// Byte position Column of h, up to the last q permutation, which the MDS tables hold.
uint8_t KeyedBytePath(const Q_TABLES &Q, int Column, uint8_t Y, const uint32_t *L, int KeyWords)
{
    if (KeyWords == 4)
        Y = Q[QOrder[Column][0]][Y] ^ ByteOf(L[3], Column);
    if (KeyWords >= 3)
        Y = Q[QOrder[Column][1]][Y] ^ ByteOf(L[2], Column);
    Y = Q[QOrder[Column][2]][Y] ^ ByteOf(L[1], Column);
    return Q[QOrder[Column][3]][Y] ^ ByteOf(L[0], Column);
}

uint32_t TwofishH(const TWOFISH_SHARED_TABLES &Shared, uint32_t X, const uint32_t *L, int KeyWords)
{
    uint32_t Z = 0;
    for (int Column = 0; Column < 4; ++Column)
        Z ^= Shared.Mds[Column][KeyedBytePath(Shared.Q, Column, ByteOf(X, Column), L, KeyWords)];
    return Z;
}

// K(2i) = A + B and K(2i+1) = (A + 2B) <<< 9, with A from the even and B from the odd key words.
void BuildSubkeys(const TWOFISH_SHARED_TABLES &Shared, const uint32_t *Even, const uint32_t *Odd,
                  int KeyWords, uint32_t *SubKeys)
{
    for (int I = 0; I < 20; ++I) {
        const uint32_t A = TwofishH(Shared, SubkeyStep * I, Even, KeyWords);
        const uint32_t B = std::rotl(TwofishH(Shared, SubkeyStep * I + 0x01010101, Odd, KeyWords), 8);
        SubKeys[2 * I] = A + B;
        SubKeys[2 * I + 1] = std::rotl(A + 2 * B, 9);
    }
}

// g(X) = h(X, S) for every byte value at each position, so g is four lookups.
void TwofishBuildKeyTables(const TWOFISH_SHARED_TABLES &Shared, const uint32_t *SboxKeys, int KeyWords,
                           uint32_t (&KeyTables)[4][256])
{
    for (int Column = 0; Column < 4; ++Column) {
        for (int X = 0; X < 256; ++X) {
            const uint8_t Y = KeyedBytePath(Shared.Q, Column, static_cast<uint8_t>(X), SboxKeys, KeyWords);
            KeyTables[Column][X] = Shared.Mds[Column][Y];
        }
    }
}

inline uint32_t G(const TWOFISH_SCHEDULE *Schedule, uint32_t X)
{
    const auto &T = Schedule->KeyTables;
    return T[0][ByteOf(X, 0)] ^ T[1][ByteOf(X, 1)] ^ T[2][ByteOf(X, 2)] ^ T[3][ByteOf(X, 3)];
}

} // namespace

int TwofishSetKey(TWOFISH_SCHEDULE *Schedule, const uint8_t *Key, int KeyBits)
{
    if (KeyBits != 128 && KeyBits != 192 && KeyBits != 256)
        return -1;
    const TWOFISH_SHARED_TABLES &Shared = SharedTables();
    const int KeyWords = KeyBits / 64;
    uint32_t Even[4] = {}, Odd[4] = {};
    for (int I = 0; I < KeyWords; ++I) {
        Even[I] = LoadLe32(Key + 8 * I);
        Odd[I] = LoadLe32(Key + 8 * I + 4);
        // h takes the S-box key words in reverse order of their key bytes.
        Schedule->SboxKeys[KeyWords - 1 - I] = TwofishRsRemainder(Even[I], Odd[I]);
    }
    for (int I = KeyWords; I < 4; ++I)
        Schedule->SboxKeys[I] = 0;
    BuildSubkeys(Shared, Even, Odd, KeyWords, Schedule->SubKeys);
    TwofishBuildKeyTables(Shared, Schedule->SboxKeys, KeyWords, Schedule->KeyTables);
    Schedule->KeyWords = static_cast<uint32_t>(KeyWords);
    std::memset(Schedule->Unused, 0, sizeof(Schedule->Unused));
    WipeMemory(Even, sizeof(Even));
    WipeMemory(Odd, sizeof(Odd));
    return 0;
}

void TwofishEncrypt(const TWOFISH_SCHEDULE *Schedule, const uint8_t *In, uint8_t *Out)
{
    const uint32_t *K = Schedule->SubKeys;
    uint32_t R0 = LoadLe32(In) ^ K[0], R1 = LoadLe32(In + 4) ^ K[1];
    uint32_t R2 = LoadLe32(In + 8) ^ K[2], R3 = LoadLe32(In + 12) ^ K[3];
    for (int Round = 0; Round < TwofishRounds; Round += 2) {
        // Two rounds per pass, so the swap of halves is a change of names.
        uint32_t T0 = G(Schedule, R0), T1 = G(Schedule, std::rotl(R1, 8));
        R2 = std::rotr(R2 ^ (T0 + T1 + K[2 * Round + 8]), 1);
        R3 = std::rotl(R3, 1) ^ (T0 + 2 * T1 + K[2 * Round + 9]);
        T0 = G(Schedule, R2), T1 = G(Schedule, std::rotl(R3, 8));
        R0 = std::rotr(R0 ^ (T0 + T1 + K[2 * Round + 10]), 1);
        R1 = std::rotl(R1, 1) ^ (T0 + 2 * T1 + K[2 * Round + 11]);
    }
    // The last round changed R0 and R1; undoing its swap puts them second.
    StoreLe32(Out, R2 ^ K[4]);
    StoreLe32(Out + 4, R3 ^ K[5]);
    StoreLe32(Out + 8, R0 ^ K[6]);
    StoreLe32(Out + 12, R1 ^ K[7]);
}

void TwofishDecrypt(const TWOFISH_SCHEDULE *Schedule, const uint8_t *In, uint8_t *Out)
{
    const uint32_t *K = Schedule->SubKeys;
    uint32_t R2 = LoadLe32(In) ^ K[4], R3 = LoadLe32(In + 4) ^ K[5];
    uint32_t R0 = LoadLe32(In + 8) ^ K[6], R1 = LoadLe32(In + 12) ^ K[7];
    for (int Round = TwofishRounds - 2; Round >= 0; Round -= 2) {
        uint32_t T0 = G(Schedule, R2), T1 = G(Schedule, std::rotl(R3, 8));
        R0 = std::rotl(R0, 1) ^ (T0 + T1 + K[2 * Round + 10]);
        R1 = std::rotr(R1 ^ (T0 + 2 * T1 + K[2 * Round + 11]), 1);
        T0 = G(Schedule, R0), T1 = G(Schedule, std::rotl(R1, 8));
        R2 = std::rotl(R2, 1) ^ (T0 + T1 + K[2 * Round + 8]);
        R3 = std::rotr(R3 ^ (T0 + 2 * T1 + K[2 * Round + 9]), 1);
    }
    StoreLe32(Out, R0 ^ K[0]);
    StoreLe32(Out + 4, R1 ^ K[1]);
    StoreLe32(Out + 8, R2 ^ K[2]);
    StoreLe32(Out + 12, R3 ^ K[3]);
}
