// AES (FIPS-197): key schedules and the table code. The decryption schedule is the one of the
// equivalent inverse cipher, so decryption runs the same kind of table round as encryption, and
// the processor's AESDEC takes it as it is.
#include "crypto/Aes.h"
#include "crypto/AesNi.h"
#include "crypto/AesTables.h"
#include "crypto/Words.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>


namespace {

constexpr uint8_t RoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

// A size_t index spares the compiler a zero extension before every table load.
inline size_t ByteOf(uint32_t Word, int Row)
{
    return static_cast<uint8_t>(Word >> (8 * Row));
}

// SubWord(RotWord(W)) on a little-endian column.
inline uint32_t SubRotWord(uint32_t W)
{
    return uint32_t(AesSbox[ByteOf(W, 1)]) | uint32_t(AesSbox[ByteOf(W, 2)]) << 8 |
           uint32_t(AesSbox[ByteOf(W, 3)]) << 16 | uint32_t(AesSbox[ByteOf(W, 0)]) << 24;
}

inline uint32_t SubWord(uint32_t W)
{
    return uint32_t(AesSbox[ByteOf(W, 0)]) | uint32_t(AesSbox[ByteOf(W, 1)]) << 8 |
           uint32_t(AesSbox[ByteOf(W, 2)]) << 16 | uint32_t(AesSbox[ByteOf(W, 3)]) << 24;
}

// Where in a doubled table entry the word of row Row starts: the entry holds its row-0 word
// twice, and a load further in reads it rotated left by a byte per row.
constexpr size_t RowOffset(int Row)
{
    return std::endian::native == std::endian::little ? (4 - Row) & 3 : Row;
}

inline uint32_t Lookup(const AesWideTable &Table, size_t Index, int Row)
{
    uint32_t Word;
    std::memcpy(&Word, reinterpret_cast<const uint8_t *>(&Table[Index]) + RowOffset(Row), sizeof(Word));
    return Word;
}

// One column of a round: row r comes from byte r of the r-th of A, B, C and D.
inline uint32_t Column(const AesWideTable &Table, uint32_t A, uint32_t B, uint32_t C, uint32_t D,
                       uint32_t RoundKey)
{
    return Lookup(Table, ByteOf(A, 0), 0) ^ Lookup(Table, ByteOf(B, 1), 1) ^ Lookup(Table, ByteOf(C, 2), 2) ^
           Lookup(Table, ByteOf(D, 3), 3) ^ RoundKey;
}

// The decryption table carries InvSubBytes, so feeding it S-box outputs leaves InvMixColumns.
inline uint32_t InvMixColumn(uint32_t W)
{
    const AesWideTable &T = AesDecRoundTable;
    return Lookup(T, AesSbox[ByteOf(W, 0)], 0) ^ Lookup(T, AesSbox[ByteOf(W, 1)], 1) ^
           Lookup(T, AesSbox[ByteOf(W, 2)], 2) ^ Lookup(T, AesSbox[ByteOf(W, 3)], 3);
}

void LoadKeyWords(const uint8_t *Key, int Words, uint32_t *RoundKeys)
{
    for (int I = 0; I < Words; ++I)
        RoundKeys[I] = LoadLe32(Key + 4 * I);
}

// Words past the last round key are zeroed so that a schedule depends on nothing but the key.
void FinishSchedule(int UsedWords, uint32_t Rounds, AES_SCHEDULE *Schedule)
{
    for (int I = UsedWords; I < AES_MAX_ROUND_KEY_WORDS; ++I)
        Schedule->RoundKeys[I] = 0;
    Schedule->Rounds = Rounds;
}

void AesExpandEncKey128(const uint8_t *Key, AES_SCHEDULE *Schedule)
{
    uint32_t *K = Schedule->RoundKeys;
    LoadKeyWords(Key, 4, K);
    for (int Round = 0; Round < 10; ++Round, K += 4) {
        K[4] = K[0] ^ SubRotWord(K[3]) ^ RoundConstants[Round];
        K[5] = K[1] ^ K[4];
        K[6] = K[2] ^ K[5];
        K[7] = K[3] ^ K[6];
    }
    FinishSchedule(44, 10, Schedule);
}

void AesExpandEncKey192(const uint8_t *Key, AES_SCHEDULE *Schedule)
{
    uint32_t *K = Schedule->RoundKeys;
    LoadKeyWords(Key, 6, K);
    for (int Round = 0;; ++Round, K += 6) {
        K[6] = K[0] ^ SubRotWord(K[5]) ^ RoundConstants[Round];
        K[7] = K[1] ^ K[6];
        K[8] = K[2] ^ K[7];
        K[9] = K[3] ^ K[8];
        if (Round == 7)
            break; // 52 words: the last step needs only four
        K[10] = K[4] ^ K[9];
        K[11] = K[5] ^ K[10];
    }
    FinishSchedule(52, 12, Schedule);
}

void AesExpandEncKey256(const uint8_t *Key, AES_SCHEDULE *Schedule)
{
    uint32_t *K = Schedule->RoundKeys;
    LoadKeyWords(Key, 8, K);
    for (int Round = 0;; ++Round, K += 8) {
        K[8] = K[0] ^ SubRotWord(K[7]) ^ RoundConstants[Round];
        K[9] = K[1] ^ K[8];
        K[10] = K[2] ^ K[9];
        K[11] = K[3] ^ K[10];
        if (Round == 6)
            break; // 60 words: the last step needs only four
        K[12] = K[4] ^ SubWord(K[11]);
        K[13] = K[5] ^ K[12];
        K[14] = K[6] ^ K[13];
        K[15] = K[7] ^ K[14];
    }
    FinishSchedule(60, 14, Schedule);
}

// Turns an encryption schedule into that of the equivalent inverse cipher: round keys in
// reverse order, the inner ones passed through InvMixColumns.
void InvertSchedule(AES_SCHEDULE *Schedule)
{
    uint32_t *K = Schedule->RoundKeys;
    const int Rounds = static_cast<int>(Schedule->Rounds);
    for (int Low = 0, High = 4 * Rounds; Low < High; Low += 4, High -= 4) {
        for (int C = 0; C < 4; ++C) {
            const uint32_t Word = K[Low + C];
            K[Low + C] = K[High + C];
            K[High + C] = Word;
        }
    }
    for (int I = 4; I < 4 * Rounds; ++I)
        K[I] = InvMixColumn(K[I]);
}

void AesExpandDecKey128(const uint8_t *Key, AES_SCHEDULE *Schedule)
{
    AesExpandEncKey128(Key, Schedule);
    InvertSchedule(Schedule);
}

void AesExpandDecKey192(const uint8_t *Key, AES_SCHEDULE *Schedule)
{
    AesExpandEncKey192(Key, Schedule);
    InvertSchedule(Schedule);
}

void AesExpandDecKey256(const uint8_t *Key, AES_SCHEDULE *Schedule)
{
    AesExpandEncKey256(Key, Schedule);
    InvertSchedule(Schedule);
}

// 16, 24 or 32 for a length given in bytes or bits; 0 for anything else.
int KeyBytesOf(int KeyLength)
{
    switch (KeyLength) {
    case 16: case 128: return 16;
    case 24: case 192: return 24;
    case 32: case 256: return 32;
    default: return 0;
    }
}

struct AES_STATE {
    uint32_t S0, S1, S2, S3;
};

inline AES_STATE LoadState(const uint8_t *In, const uint32_t *K)
{
    return {LoadLe32(In) ^ K[0], LoadLe32(In + 4) ^ K[1], LoadLe32(In + 8) ^ K[2],
            LoadLe32(In + 12) ^ K[3]};
}

// Rows of column c come from columns c, c+1, c+2, c+3 (ShiftRows). The round count is a template
// argument so that the rounds unroll and the round keys are fixed offsets.
template <int Rounds>
void EncryptRounds(const uint8_t *In, uint8_t *Out, const uint32_t *K)
{
    const AesWideTable &T = AesEncRoundTable, &L = AesEncLastTable;
    AES_STATE S = LoadState(In, K);
#pragma GCC unroll 14
    for (int Round = 1; Round < Rounds; ++Round) {
        const uint32_t *R = K + 4 * Round;
        S = {Column(T, S.S0, S.S1, S.S2, S.S3, R[0]), Column(T, S.S1, S.S2, S.S3, S.S0, R[1]),
             Column(T, S.S2, S.S3, S.S0, S.S1, R[2]), Column(T, S.S3, S.S0, S.S1, S.S2, R[3])};
    }
    const uint32_t *R = K + 4 * Rounds;
    StoreLe32(Out, Column(L, S.S0, S.S1, S.S2, S.S3, R[0]));
    StoreLe32(Out + 4, Column(L, S.S1, S.S2, S.S3, S.S0, R[1]));
    StoreLe32(Out + 8, Column(L, S.S2, S.S3, S.S0, S.S1, R[2]));
    StoreLe32(Out + 12, Column(L, S.S3, S.S0, S.S1, S.S2, R[3]));
}

// Rows of column c come from columns c, c-1, c-2, c-3 (InvShiftRows).
template <int Rounds>
void DecryptRounds(const uint8_t *In, uint8_t *Out, const uint32_t *K)
{
    const AesWideTable &T = AesDecRoundTable, &L = AesDecLastTable;
    AES_STATE S = LoadState(In, K);
#pragma GCC unroll 14
    for (int Round = 1; Round < Rounds; ++Round) {
        const uint32_t *R = K + 4 * Round;
        S = {Column(T, S.S0, S.S3, S.S2, S.S1, R[0]), Column(T, S.S1, S.S0, S.S3, S.S2, R[1]),
             Column(T, S.S2, S.S1, S.S0, S.S3, R[2]), Column(T, S.S3, S.S2, S.S1, S.S0, R[3])};
    }
    const uint32_t *R = K + 4 * Rounds;
    StoreLe32(Out, Column(L, S.S0, S.S3, S.S2, S.S1, R[0]));
    StoreLe32(Out + 4, Column(L, S.S1, S.S0, S.S3, S.S2, R[1]));
    StoreLe32(Out + 8, Column(L, S.S2, S.S1, S.S0, S.S3, R[2]));
    StoreLe32(Out + 12, Column(L, S.S3, S.S2, S.S1, S.S0, R[3]));
}

bool IsRoundCount(uint32_t Rounds)
{
    return Rounds == 10 || Rounds == 12 || Rounds == 14;
}

void EncryptWithTables(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule)
{
    switch (Schedule->Rounds) {
    case 14: EncryptRounds<14>(In, Out, Schedule->RoundKeys); break;
    case 12: EncryptRounds<12>(In, Out, Schedule->RoundKeys); break;
    default: EncryptRounds<10>(In, Out, Schedule->RoundKeys); break;
    }
}

void DecryptWithTables(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule)
{
    switch (Schedule->Rounds) {
    case 14: DecryptRounds<14>(In, Out, Schedule->RoundKeys); break;
    case 12: DecryptRounds<12>(In, Out, Schedule->RoundKeys); break;
    default: DecryptRounds<10>(In, Out, Schedule->RoundKeys); break;
    }
}

} // namespace

int AesSetEncryptKey(const uint8_t *Key, int KeyLength, AES_SCHEDULE *Schedule)
{
    switch (KeyBytesOf(KeyLength)) {
    case 16: AesExpandEncKey128(Key, Schedule); return 0;
    case 24: AesExpandEncKey192(Key, Schedule); return 0;
    case 32: AesExpandEncKey256(Key, Schedule); return 0;
    default: return -1;
    }
}

int AesSetDecryptKey(const uint8_t *Key, int KeyLength, AES_SCHEDULE *Schedule)
{
    switch (KeyBytesOf(KeyLength)) {
    case 16: AesExpandDecKey128(Key, Schedule); return 0;
    case 24: AesExpandDecKey192(Key, Schedule); return 0;
    case 32: AesExpandDecKey256(Key, Schedule); return 0;
    default: return -1;
    }
}

int AesEncryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule)
{
    if (!IsRoundCount(Schedule->Rounds))
        return -1;
    if (GetAesCode() == AesCodeInstructions)
        AesNiEncryptBlock(In, Out, Schedule);
    else
        EncryptWithTables(In, Out, Schedule);
    return 0;
}

int AesDecryptBlock(const uint8_t *In, uint8_t *Out, const AES_SCHEDULE *Schedule)
{
    if (!IsRoundCount(Schedule->Rounds))
        return -1;
    if (GetAesCode() == AesCodeInstructions)
        AesNiDecryptBlock(In, Out, Schedule);
    else
        DecryptWithTables(In, Out, Schedule);
    return 0;
}
