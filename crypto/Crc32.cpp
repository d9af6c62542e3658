/*
 * Computes CRC-32 with a table built at compile time, one lookup per byte. Single words take the
 * carry-less multiply instead where the processor has it, with the same result.
 */
#include "crypto/Crc32.h"
#include "crypto/Crc32Clmul.h"
#include "crypto/ProcessorFeatures.h"
#include "crypto/Words.h"

#include <array>

namespace {

constexpr uint32_t ReflectedPolynomial = 0xEDB88320;
constexpr uint32_t InitialValue = 0xFFFFFFFF;

// Entry n is the CRC register after shifting byte n out bit by bit. For 0x80, seven shifts bring
// the bit down to 1 and the eighth leaves the polynomial itself, 0xEDB88320.
constexpr std::array<uint32_t, 256> BuildCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? ReflectedPolynomial : 0);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CrcTable = BuildCrcTable();

const bool HasCarrylessMultiply = ProcessorHasCarrylessMultiply();

inline uint32_t UpdateCrc(uint32_t Crc, uint8_t Byte)
{
    return (Crc >> 8) ^ CrcTable[(Crc ^ Byte) & 0xFF];
}

} // namespace

// Empty input gives 0, the inversion of the untouched initial value.
uint32_t Crc32(const uint8_t *Data, size_t Length)
{
    uint32_t crc = InitialValue;
    for (size_t i = 0; i < Length; ++i)
        crc = UpdateCrc(crc, Data[i]);
    return ~crc;
}

uint32_t Crc32Word(uint32_t Word)
{
    if (HasCarrylessMultiply)
        return Crc32WordClmul(Word);
    uint8_t Bytes[4];
    // Fixes the byte order, so the result does not depend on the host's.
    StoreLe32(Bytes, Word);
    return Crc32(Bytes, sizeof(Bytes));
}
