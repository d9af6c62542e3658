// The AES lookup tables, computed by the compiler from the field arithmetic of FIPS-197 so that
// no hand-typed constant can be wrong.
//
// Each table has one 8-byte entry per byte value: a 32-bit column word written twice. A 4-byte
// load at byte offset 0..3 of an entry gives the word rotated by 0..3 bytes, which is the table
// of each of the four rows, so one 2 KB table stands in for four 1 KB ones; the last round has a
// table of its own with the bare S-box byte. Column words are little-endian: byte 0 is row 0.
#include "crypto/AesTables.h"

namespace {

constexpr uint8_t AesFieldPolynomial = 0x1B; // x^8 + x^4 + x^3 + x + 1, without the x^8 term

constexpr uint8_t XTime(uint8_t X)
{
    return static_cast<uint8_t>((X << 1) ^ ((X & 0x80) ? AesFieldPolynomial : 0));
}

constexpr uint8_t FieldMultiply(uint8_t A, uint8_t B)
{
    uint8_t Product = 0;
    for (; B != 0; B >>= 1, A = XTime(A)) {
        if (B & 1)
            Product ^= A;
    }
    return Product;
}

// x^254 is the multiplicative inverse in GF(2^8), and maps 0 to 0 as the S-box wants.
constexpr uint8_t FieldInverse(uint8_t X)
{
    uint8_t Result = 1;
    for (int Bit = 7; Bit >= 0; --Bit) {
        Result = FieldMultiply(Result, Result);
        if ((254 >> Bit) & 1)
            Result = FieldMultiply(Result, X);
    }
    return Result;
}

constexpr uint8_t RotateByteLeft(uint8_t X, int Count)
{
    return static_cast<uint8_t>((X << Count) | (X >> (8 - Count)));
}

constexpr uint8_t SubstituteByte(uint8_t X)
{
    const uint8_t B = FieldInverse(X);
    return static_cast<uint8_t>(B ^ RotateByteLeft(B, 1) ^ RotateByteLeft(B, 2) ^
                                RotateByteLeft(B, 3) ^ RotateByteLeft(B, 4) ^ 0x63);
}

constexpr AesByteTable BuildSbox()
{
    AesByteTable Sbox{};
    for (int X = 0; X < 256; ++X)
        Sbox[X] = SubstituteByte(static_cast<uint8_t>(X));
    return Sbox;
}

constexpr AesByteTable BuildInvSbox()
{
    const AesByteTable Sbox = BuildSbox();
    AesByteTable InvSbox{};
    for (int X = 0; X < 256; ++X)
        InvSbox[Sbox[X]] = static_cast<uint8_t>(X);
    return InvSbox;
}

constexpr uint64_t Doubled(uint32_t Word)
{
    return uint64_t(Word) << 32 | Word;
}

// Row 0 of a full round: column 0 of the (inverse) MixColumns matrix times the substituted byte.
constexpr AesWideTable BuildRoundTable(const AesByteTable &Substitution, const uint8_t (&Column)[4])
{
    AesWideTable Table{};
    for (int X = 0; X < 256; ++X) {
        uint32_t Word = 0;
        for (int Row = 0; Row < 4; ++Row)
            Word |= uint32_t(FieldMultiply(Substitution[X], Column[Row])) << (8 * Row);
        Table[X] = Doubled(Word);
    }
    return Table;
}

// Row 0 of the last round, which has no MixColumns: the substituted byte alone.
constexpr AesWideTable BuildLastRoundTable(const AesByteTable &Substitution)
{
    AesWideTable Table{};
    for (int X = 0; X < 256; ++X)
        Table[X] = Doubled(Substitution[X]);
    return Table;
}

constexpr uint8_t MixColumnsFirstColumn[4] = {0x02, 0x01, 0x01, 0x03};
constexpr uint8_t InvMixColumnsFirstColumn[4] = {0x0E, 0x09, 0x0D, 0x0B};

static_assert(BuildSbox()[0x00] == 0x63 && BuildSbox()[0x53] == 0xED && BuildSbox()[0xFF] == 0x16);
static_assert(BuildInvSbox()[0x63] == 0x00 && BuildInvSbox()[0x16] == 0xFF);

} // namespace

// Cache-line aligned so that no entry, and so no lookup, straddles two lines.
constinit const AesByteTable AesSbox = BuildSbox();
alignas(64) constinit const AesWideTable AesEncRoundTable = BuildRoundTable(BuildSbox(), MixColumnsFirstColumn);
alignas(64) constinit const AesWideTable AesEncLastTable = BuildLastRoundTable(BuildSbox());
alignas(64) constinit const AesWideTable AesDecRoundTable =
    BuildRoundTable(BuildInvSbox(), InvMixColumnsFirstColumn);
alignas(64) constinit const AesWideTable AesDecLastTable = BuildLastRoundTable(BuildInvSbox());
